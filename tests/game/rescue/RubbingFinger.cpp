/*
 * Turns simple finger actions into touch events for the dispatcher and runs one frame after
 * sending an event. A drag starts with down(), which creates the touch that move() and up() go on
 * using. The longer actions are built from move(), and the free functions measure in world points
 * where the tool works and where a mark lies.
 */
#include "RubbingFinger.h"

#include <algorithm>
#include <cmath>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "engine/input/TouchDispatcher.h"

namespace rescuetest {

void RubbingFinger::down(engine::Vec2 at, int id)
{
    m_touch = engine::RefPtr<engine::Touch>(new engine::Touch(id, at));
    // The new touch starts with a count of one and the RefPtr adds its own. Giving up the first
    // leaves m_touch as the owner.
    m_touch->release();
    engine::TouchDispatcher::getInstance()->touchesBegan({m_touch.get()});
    m_frame();
}

void RubbingFinger::move(engine::Vec2 delta)
{
    m_touch->moveTo(m_touch->getLocation() + delta);
    engine::TouchDispatcher::getInstance()->touchesMoved({m_touch.get()});
    m_frame();
}

void RubbingFinger::carryTo(engine::Vec2 at, float step)
{
    engine::Vec2 left = at - m_touch->getLocation();
    const int moves = static_cast<int>(std::ceil(left.length() / step));
    for (int i = 0; i < moves; ++i) {
        // Divides what is left by the moves left, so rounding errors don't build up and the last
        // move lands on the target. Twenty points with a step of 8 make three moves of about 6.7;
        // a distance of zero makes none, so there is no division by zero.
        engine::Vec2 delta = (at - m_touch->getLocation()) / static_cast<float>(moves - i);
        move(delta);
    }
}

int RubbingFinger::carryOnto(const TargetRectMoveItem* tool, const FadeSprite* mark)
{
    const engine::Vec2 at = m_touch->getLocation() + (centreOf(mark) - workingCentreOf(tool));
    const int moves = static_cast<int>(std::ceil((at - m_touch->getLocation()).length() / 8.0f));
    int over = 0;
    for (int i = 0; i < moves; ++i) {
        move((at - m_touch->getLocation()) / static_cast<float>(moves - i));
        over += isOver(tool, mark) ? 1 : 0;
    }
    return over;
}

int RubbingFinger::rubUntil(const std::function<bool()>& done, int maxMoves)
{
    int moves = 0;
    while (moves < maxMoves && !done()) {
        // 5, 6, ... 10 points out and the same back, so the finger stays around the mark.
        const float length = 5.0f + static_cast<float>((m_strokes / 2) % 6);
        move({m_strokes % 2 == 0 ? length : -length, 0.0f});
        // Kept in a member, so a new call goes on with the rhythm instead of starting at 5 again.
        ++m_strokes;
        ++moves;
    }
    return moves;
}

void RubbingFinger::up()
{
    engine::TouchDispatcher::getInstance()->touchesEnded({m_touch.get()});
    m_frame();
}

engine::Vec2 workingCentreOf(const TargetRectMoveItem* tool)
{
    const engine::Rect& area = tool->getActionRectLocal();
    return tool->convertToWorldSpace(area.origin) + engine::Vec2(area.size.width, area.size.height) * 0.5f;
}

engine::Vec2 centreOf(const FadeSprite* mark)
{
    const engine::Size& size = mark->getContentSize();
    return mark->convertToWorldSpace(engine::Vec2(size.width, size.height) * 0.5f);
}

bool isOver(const TargetRectMoveItem* tool, const FadeSprite* mark)
{
    const engine::Size& size = mark->getContentSize();
    // Applies the mark's own scale to its size: a bug at 0.8 gets a box 0.8 times as wide and
    // high.
    const engine::Rect box(mark->convertToWorldSpace({0, 0}),
                           engine::Size(size.width * mark->getScaleX(), size.height * mark->getScaleY()));
    return tool->_getAcionRectWolrd().intersectsRect(box);
}

} // namespace rescuetest
