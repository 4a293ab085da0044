// An owning, retained reference to a Ref: retains on take, releases on drop.
// Use it for every pointer that keeps an object alive; delegates stay plain pointers.
#pragma once

#include <utility>

namespace engine {

template<typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_object(object) { retainObject(); } // NOLINT: implicit on purpose
    RefPtr(const RefPtr& other) : m_object(other.m_object) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other)
    {
        reset(other.m_object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            releaseObject();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object)
    {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr)
    {
        if (object == m_object) {
            return;
        }
        T* old = m_object;
        m_object = object;
        retainObject();
        if (old != nullptr) {
            old->release();
        }
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const T* other) const { return m_object == other; }

private:
    void retainObject()
    {
        if (m_object != nullptr) {
            m_object->retain();
        }
    }
    void releaseObject()
    {
        if (m_object != nullptr) {
            m_object->release();
            m_object = nullptr;
        }
    }

    T* m_object = nullptr;
};

} // namespace engine
