// Reference counting for every engine object that nodes, scenes and the game share.
// An object starts with one reference; autorelease() hands that reference to the frame's pool.
#pragma once

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; deletes the object when none are left.
    void release();
    // Queues one release for the end of the current frame. Returns this for chaining.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    unsigned int m_referenceCount = 1;
};

// Makes a new T with new, and returns it autoreleased, or nullptr when init() fails.
// T needs a default constructor and a bool init() (or pass the arguments for init).
template<typename T, typename... Args>
T* createAutoreleased(Args&&... args)
{
    T* object = new T();
    if (!object->init(static_cast<Args&&>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine
