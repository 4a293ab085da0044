/*
 * Keeps a finger's points in step with its events; a fresh touch has a zero delta.
 */
#include "engine/input/Touch.h"

namespace engine {

void Touch::begin(int id, Vec2 location)
{
    m_id = id;
    m_location = location;
    m_previousLocation = location;
    m_startLocation = location;
}

void Touch::moveTo(Vec2 location)
{
    m_previousLocation = m_location;
    m_location = location;
}

} // namespace engine
