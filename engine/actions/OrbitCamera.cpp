/*
 * Turns a progress value into two angles, about the vertical and the horizontal axis, and hands
 * them to the node through setTurnAngles(). The angles come only from the arguments, so the turn
 * does not depend on how the node stood before. The radius values play no part in update();
 * clone() and reverse() just pass them on.
 */
#include "engine/actions/OrbitCamera.h"

#include "engine/scene/Node.h"

namespace engine {

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    return createAutoreleased<OrbitCamera>(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

bool OrbitCamera::init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                       float deltaAngleX)
{
    m_radius = radius;
    m_deltaRadius = deltaRadius;
    m_angleZ = angleZ;
    m_deltaAngleZ = deltaAngleZ;
    m_angleX = angleX;
    m_deltaAngleX = deltaAngleX;
    return initWithDuration(duration);
}

OrbitCamera* OrbitCamera::clone() const
{
    return create(m_duration, m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX);
}

// Starts where this action ends and negates each change: a turn from 30 by 90 becomes one from 120
// by -90, ending at 30 again.
OrbitCamera* OrbitCamera::reverse() const
{
    return create(m_duration, m_radius + m_deltaRadius, -m_deltaRadius, m_angleZ + m_deltaAngleZ, -m_deltaAngleZ,
                  m_angleX + m_deltaAngleX, -m_deltaAngleX);
}

void OrbitCamera::update(float t)
{
    if (m_target == nullptr) {
        return;
    }
    // At the end exactly the end angles, so whole turns leave the node as it was.
    float vertical = t >= 1.0f ? m_angleZ + m_deltaAngleZ : m_angleZ + m_deltaAngleZ * t;
    // The same rule for the other axis; with a change of 0 the angle stays at m_angleX throughout.
    float horizontal = t >= 1.0f ? m_angleX + m_deltaAngleX : m_angleX + m_deltaAngleX * t;
    m_target->setTurnAngles(vertical, horizontal);
}

} // namespace engine
