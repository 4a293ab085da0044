// A turn of the picture about its vertical axis (and, optionally, its horizontal one), seen flat:
// the node is squeezed by the cosine of the angle and shows mirrored past 90 degrees.
// The radius arguments are kept for callers that give them; a flat view has no distance.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

class OrbitCamera : public ActionInterval {
public:
    // Angles in degrees: start and change of the turn about the vertical axis, then the horizontal.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
              float deltaAngleX);
    OrbitCamera* clone() const override;
    OrbitCamera* reverse() const override;
    void update(float t) override;

private:
    float m_radius = 1.0f;
    float m_deltaRadius = 0.0f;
    float m_angleZ = 0.0f;
    float m_deltaAngleZ = 0.0f;
    float m_angleX = 0.0f;
    float m_deltaAngleX = 0.0f;
};

} // namespace engine
