/*
 * Counts references and deletes the object at zero; autorelease() leaves the count alone and
 * queues a later release().
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain()
{
    ++m_referenceCount;
}

void Ref::release()
{
    if (m_referenceCount == 0) {
        log("Ref::release on an object that is already gone");
        return;
    }
    --m_referenceCount;
    if (m_referenceCount == 0) {
        // Requires an object made with new; no member may be touched afterwards.
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

} // namespace engine
