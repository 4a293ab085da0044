// One finger on the screen: its id and where it is, was and started, in layout points (y up).
// The host keeps one Touch per finger from its began to its end and moves it on every event.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;
    Touch(int id, Vec2 location) { begin(id, location); }

    // A new finger: start, previous and current location are all the given point.
    void begin(int id, Vec2 location);
    // The finger moved: the current location becomes the previous one.
    void moveTo(Vec2 location);

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previousLocation; }
    Vec2 getStartLocation() const { return m_startLocation; }
    // Movement of the last event: location minus previous location.
    Vec2 getDelta() const { return m_location - m_previousLocation; }

private:
    int m_id = 0;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

} // namespace engine
