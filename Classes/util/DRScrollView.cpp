#include "Classes/util/DRScrollView.h"

#include "engine/input/TouchDispatcher.h"

DRScrollView* DRScrollView::create(const engine::Size& viewSize)
{
    return engine::createAutoreleased<DRScrollView>(viewSize, nullptr);
}

void DRScrollView::registerWithTouchDispatcher()
{
    // Whatever priority the screen gave the strip: the choosers rely on this one.
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, false);
}

bool DRScrollView::touchBegan(engine::Touch* touch)
{
    // A touch whose end never came must not keep the strip from following the next one.
    forgetTouch();
    return engine::ScrollView::touchBegan(touch);
}

void DRScrollView::updateInset()
{
    const engine::Size& view = getViewSize();
    const engine::Vec2 margin(view.width * kHorizontalBounce, view.height * kVerticalBounce);
    m_touchLimitMax = maxContainerOffset() + margin;
    m_touchLimitMin = minContainerOffset() - margin;
}
