/*
 * Moves the item through three states: a claimed touch makes it moving, a return makes it backing,
 * and the end of that return brings it back to init with its still picture. The touch overrides
 * wrap those of ItemBase, and both a lift and a cancel end in _touchEndDoing, which picks what
 * follows. m_backAction is the link between a running return and the next grab, which uses it to
 * stop the glide.
 */
#include "Classes/Component/MovableItem.h"

#include "Classes/util/STVisibleRect.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/SpriteFrame.h"

MovableItem* MovableItem::create(const std::string& file)
{
    return engine::createAutoreleased<MovableItem>(file);
}

bool MovableItem::init(const std::string& file)
{
    if (!ItemBase::init(file)) {
        return false;
    }
    m_sStillName = file;
    m_sMovingName = file;
    m_iState = kMovableItemStateInit;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size frame = namespaceST::STVisibleRect::getFrameSize();
    const float scale = director->getContentScale();
    // The frame size is divided by the content scale to get points: a 1136 x 640 frame at scale 2
    // gives a 568 x 320 rectangle.
    m_moveRect = engine::Rect(director->getVisibleOrigin(), engine::Size(frame.width / scale, frame.height / scale));
    return true;
}

void MovableItem::setMovableItemDelegate(MovableItemDelegate* delegate)
{
    // The list drops a null or repeated delegate, so setting the same one again is harmless.
    addItemTouchDelegate(delegate);
    m_pMovableDelegate = delegate;
}

void MovableItem::setMovingName(const std::string& file)
{
    if (file == m_sMovingName) {
        return;
    }
    m_sMovingName = file;
    if (m_iState == kMovableItemStateMoving) {
        _showPicture(m_sMovingName);
    }
}

void MovableItem::changeToMoving()
{
    if (m_iState == kMovableItemStateMoving) {
        return;
    }
    m_iState = kMovableItemStateMoving;
    // With equal names the right picture is already up, so nothing is loaded.
    if (m_sMovingName != m_sStillName) {
        _showPicture(m_sMovingName);
    }
}

void MovableItem::backToStartLocation()
{
    engine::log("MovableItem::backToStartLocation in. state:%d", m_iState);
    if (m_iState == kMovableItemStateBacking) {
        return;
    }
    _changeToBacking();
    engine::log("MovableItem::backToStartLocation start");
    // The call comes after the move in the sequence, so _itemBackEnd runs once the item has
    // arrived. A return stopped by a grab never gets that far, and the delegate is not told of it.
    engine::Sequence* back = engine::Sequence::create({engine::MoveTo::create(kBackDuration, m_startLocation),
                                                       engine::CallFunc::create([this]() { _itemBackEnd(); })});
    m_backAction = back;
    runAction(back);
}

bool MovableItem::touchBegan(engine::Touch* touch)
{
    // This is the same test that ItemBase::touchBegan makes, so only a touch about to be claimed
    // halts the glide, and it does so before any listener hears of the touch.
    if (isHitBy(touch)) {
        _stopBackAction();
    }
    if (!ItemBase::touchBegan(touch)) {
        return false;
    }
    changeToMoving();
    return true;
}

void MovableItem::touchMoved(engine::Touch* touch)
{
    // An item switched off in mid-drag stays where it is and its listeners hear no more moves.
    if (!isTouchable()) {
        return;
    }
    ItemBase::touchMoved(touch);
    const engine::Vec2 delta = touch->getDelta();
    const engine::Size size = getContentSize();
    // This is where the centre would be after the move. The same delta goes to the world centre
    // and to the position in the parent, so the item keeps pace with the finger only under a
    // parent that is neither scaled nor rotated.
    const engine::Vec2 centre = convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f)) + delta;
    // A step that would take the centre outside is dropped whole, not shortened: with 10 points
    // left to the edge, a step of 15 moves nothing.
    if (!m_moveRect.containsPoint(centre)) {
        engine::log("out of movable range");
        return;
    }
    setPosition(getPosition() + delta);
}

void MovableItem::touchEnded(engine::Touch* touch)
{
    if (isTouchable()) {
        ItemBase::touchEnded(touch);
    }
    // This runs even for an item switched off during the drag, so it still goes home if its type
    // says so.
    _touchEndDoing();
}

void MovableItem::touchCancelled(engine::Touch* touch)
{
    ItemBase::touchCancelled(touch);
    _touchEndDoing();
}

void MovableItem::_touchEndDoing()
{
    if (m_iTouchEndHandleType == kTouchEndHandleInertia) {
        _inertiaFront();
    } else if (m_iTouchEndHandleType == kTouchEndHandleBackToStart) {
        backToStartLocation();
    }
}

void MovableItem::_changeToBacking()
{
    m_iState = kMovableItemStateBacking;
}

void MovableItem::_changeToInit()
{
    if (m_iState == kMovableItemStateInit) {
        return;
    }
    m_iState = kMovableItemStateInit;
    _showPicture(m_sStillName);
}

void MovableItem::_itemBackEnd()
{
    // The return is over: its handle must not be used again.
    m_backAction.reset();
    _changeToInit();
    // The delegate comes last, when the handle is empty and the state is init, so it may start
    // another return from inside the call. Clearing the handle afterwards would lose the new one.
    if (m_pMovableDelegate != nullptr) {
        m_pMovableDelegate->ItemDidBackToStartLocation(this);
    }
}

void MovableItem::_stopBackAction()
{
    if (!m_backAction) {
        return;
    }
    stopAction(m_backAction.get());
    m_backAction.reset();
}

void MovableItem::_showPicture(const std::string& file)
{
    engine::SpriteFrame* frame = engine::SpriteFrame::create(file);
    // If the picture cannot be loaded, the old one stays up.
    if (frame == nullptr) {
        return;
    }
    setSpriteFrame(frame);
}
