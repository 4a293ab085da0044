/*
 * Holds objects that are owed one release and pays each entry at the next drain; an object added
 * twice is released twice.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance()
{
    static AutoreleasePool* instance = new AutoreleasePool();
    return instance;
}

void AutoreleasePool::addObject(Ref* object)
{
    if (object == nullptr) {
        return;
    }
    m_objects.push_back(object);
}

void AutoreleasePool::drain()
{
    std::vector<Ref*> pending;
    // Swapping first leaves m_objects empty, so a destructor that autoreleases something during
    // the loop cannot invalidate this iteration.
    pending.swap(m_objects);
    for (Ref* object : pending) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
