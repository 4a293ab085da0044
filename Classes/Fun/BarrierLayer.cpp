/*
 * Builds the stone grid, deals out random kinds and turns a tap into a scroll. The stones are
 * placed once; after that each moves and wraps by its own step counter, and the row 0 stone of a
 * wrapped column calls back here for fresh kinds. A tap shuts its column, goes to the delegate and
 * then starts the scroll; on a wrong stone a fade follows, ending in the delegate's game-over
 * call. The game-over flag starts as true, so the owner must clear it before taps count.
 */
#include "Classes/Fun/BarrierLayer.h"

#include <cstdlib>

#include "Classes/Component/STActionManager.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"

using namespaceST::STVisibleRect;

namespace {

constexpr float kFirstRowY = 140.0f;
constexpr float kRowSpacing = 90.0f;
// Steps count from 0 in the column beyond the right edge to 3 in the leftmost one. The wrap at 4
// has to equal kColumns, or the columns would no longer follow each other without a gap.
constexpr int kTouchableStep = 1;
constexpr int kStepDoneCount = 4;
// The wait equals kStepSeconds, so the stone fades once the scroll is over, and onGameOver comes 1
// second after the tap.
constexpr float kWrongFadeDelay = 0.75f;
constexpr float kWrongFadeSeconds = 0.25f;
// The stones the bee lands on during the scene's entrance dip with it.
constexpr int kFirstLandingIndex = 1;
// Index 1 is column 0, row 1 and index 4 is column 1, row 1: the middle stones.
constexpr int kSecondLandingIndex = 4;
// The entrance in HopGameLayer has two hops of 1 second each, so these delays fall just ahead of
// the landings at 1 and 2 seconds.
constexpr float kFirstLandingDelay = 0.95f;
constexpr float kSecondLandingDelay = 1.95f;

} // namespace

BarrierLayer* BarrierLayer::create(const std::vector<std::string>& targetImages,
                                   const std::vector<std::string>& wrongImages)
{
    return engine::createAutoreleased<BarrierLayer>(targetImages, wrongImages);
}

bool BarrierLayer::init(const std::vector<std::string>& targetImages, const std::vector<std::string>& wrongImages)
{
    if (!engine::Layer::init()) {
        return false;
    }
    // _initBarrier picks an index below each list's size, so an empty list has to stop here.
    if (targetImages.empty() || wrongImages.empty()) {
        engine::log("BarrierLayer::init==>a stone picture list is empty");
        return false;
    }
    m_vTargetImages = targetImages;
    m_vWrongImages = wrongImages;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    _initBarrier();
    return true;
}

Barrier* BarrierLayer::getBarrier(int col, int row) const
{
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows) {
        return nullptr;
    }
    return m_pBarriers[static_cast<size_t>(col * kRows + row)];
}

void BarrierLayer::_initBarrier()
{
    m_pGridNode = engine::Node::create();
    m_pGridNode->setContentSize(STVisibleRect::getDesignSize());
    m_pGridNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pGridNode->setScale(STVisibleRect::getRealDesignScale());
    m_pGridNode->setPosition(STVisibleRect::getDesignCeneter());
    addChild(m_pGridNode);

    const float width = STVisibleRect::getDesignSize().width;
    const float offsetX = 0.75f * STVisibleRect::getDesignOffset().x;
    BarrierName name;
    // One pair of pictures is drawn for the whole grid, and stones keep it when they wrap.
    name.wrongImage = m_vWrongImages[static_cast<size_t>(RandomUtil::below(static_cast<int>(m_vWrongImages.size())))];
    name.targetImage =
        m_vTargetImages[static_cast<size_t>(RandomUtil::below(static_cast<int>(m_vTargetImages.size())))];

    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            Barrier* barrier = Barrier::create(name);
            m_pBarriers[static_cast<size_t>(c * kRows + r)] = barrier;
            const float y = kFirstRowY + kRowSpacing * static_cast<float>(r);
            // With a design width of 960 and no offset the columns stand at x 160, 480, 800 and
            // 1120, the last one beyond the right edge. Every stone wraps to that fourth place:
            // one at 160 moves to -160 and is then put at 1120.
            barrier->setPosition(width / 6.0f + static_cast<float>(c) * width / 3.0f + offsetX, y);
            barrier->setStartPosition(engine::Vec2(width / 6.0f + 3.0f * width / 3.0f + offsetX, y));
            // Must come before setStep, which compares against it. Columns 0 to 3 get steps 3, 2,
            // 1 and 0, so column 2 takes the first tap.
            barrier->setTouchableStep(kTouchableStep);
            barrier->setStep(kColumns - 1 - c);
            barrier->setStepDoneCount(kStepDoneCount);
            barrier->setScale(1.0f - 0.1f * static_cast<float>(r));
            barrier->setInitCol(c);
            barrier->setInitRow(r);
            barrier->addTargetWithActionForControlEvents(this, &BarrierLayer::_onTargetDidSelected,
                                                         engine::ControlEvent::TouchUpInside);
            // Nearer rows (lower on the screen) drawn over farther ones: each stone's top,
            // where the bee lands, stays in sight.
            m_pGridNode->addChild(barrier, kRows - r);
            // One report per wrapping column is enough.
            if (r == 0) {
                barrier->setDelegate(this);
            }
        }
    }
    _initBarrierType();
}

void BarrierLayer::_initBarrierType()
{
    for (Barrier* barrier : m_pBarriers) {
        barrier->setType(kBarrierTypeTarget);
    }
    // The bee hops in over the middle stones of the two columns on the left.
    for (int index : {0, 2, 3, 5}) {
        m_pBarriers[static_cast<size_t>(index)]->setType(kBarrierTypeEmpty);
    }
    // The columns still ahead of the bee get random kinds. setType can only turn touch off, so
    // column 2 stays tappable as setStep left it, except for its empty stones.
    _resetCol(2);
    _resetCol(3);
}

int BarrierLayer::getActiveColumn() const
{
    for (int col = 0; col < kColumns; ++col) {
        // Row 0 speaks for its column, as the three stones step together. The counter rises when a
        // scroll starts, so the new column is named while its touch is still off. The 1 has to
        // follow kTouchableStep.
        Barrier* top = getBarrier(col, 0);
        if (top != nullptr && top->getCurrentStep() == 1) {
            return col;
        }
    }
    return -1;
}

std::vector<int> BarrierLayer::getActiveRowsOfType(BarrierType type) const
{
    std::vector<int> rows;
    const int col = getActiveColumn();
    for (int row = 0; col >= 0 && row < kRows; ++row) {
        if (getBarrier(col, row)->getType() == type) {
            rows.push_back(row);
        }
    }
    return rows;
}

void BarrierLayer::_resetCol(int col)
{
    if (col < 0 || col >= kColumns) {
        return;
    }
    // One row is always a target stone, so each column can be crossed; the other two rows draw
    // from all three kinds and may be targets as well.
    const int target = RandomUtil::below(kRows);
    engine::log("_resetCol lRandomTargetIndex = %d, pCol = %d", target, col);
    for (int row = 0; row < kRows; ++row) {
        const BarrierType type = row == target ? kBarrierTypeTarget : static_cast<BarrierType>(RandomUtil::below(3));
        getBarrier(col, row)->setType(type);
    }
}

void BarrierLayer::_nextStep()
{
    const float width = STVisibleRect::getDesignSize().width;
    // Hidden stones step too, or their counters would fall out of line with their column. The
    // distance must match the column spacing in _initBarrier.
    for (Barrier* barrier : m_pBarriers) {
        barrier->stepLeft(kStepSeconds, engine::Vec2(-width / 3.0f, 0.0f));
    }
}

void BarrierLayer::_nextStepAndGameOver(Barrier* barrier)
{
    _nextStep();
    barrier->runAction(engine::Sequence::create({
        engine::DelayTime::create(kWrongFadeDelay),
        engine::FadeOut::create(kWrongFadeSeconds),
        engine::CallFunc::create([this] {
            if (m_pDelegate != nullptr) {
                m_pDelegate->onGameOver();
            }
        }),
    }));
}

void BarrierLayer::_setTouchEnableFalse(int col)
{
    for (int row = 0; row < kRows; ++row) {
        if (Barrier* barrier = getBarrier(col, row)) {
            barrier->setTouchEnabled(false);
        }
    }
}

void BarrierLayer::_onTargetDidSelected(engine::Ref* sender)
{
    auto* barrier = dynamic_cast<Barrier*>(sender);
    if (m_bGameOver || barrier == nullptr) {
        return;
    }
    // Shut first, so a second tap in this column is not taken during the scroll; stepDoneCheck
    // opens the next column. getInitCol is the column in the array and stays the same when the
    // stone wraps.
    _setTouchEnableFalse(barrier->getInitCol());
    switch (barrier->getType()) {
    case kBarrierTypeTarget:
        if (m_pDelegate != nullptr) {
            m_pDelegate->onClickedTargetItem(barrier);
        }
        _nextStep();
        break;
    case kBarrierTypeWrong:
        if (m_pDelegate != nullptr) {
            m_pDelegate->onClickedTargetItem(barrier);
        }
        _nextStepAndGameOver(barrier);
        _gameOverAnimation();
        break;
    case kBarrierTypeEmpty:
        break;
    }
}

void BarrierLayer::onBarrierDidBacktoStartLocation(Barrier* barrier)
{
    if (barrier != nullptr) {
        _resetCol(barrier->getInitCol());
    }
}

bool BarrierLayer::touchBegan(engine::Touch* /*touch*/)
{
    // False during play lets touches go on to the stones.
    return m_bGameOver;
}

void BarrierLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    _startUIAnimation();
}

void BarrierLayer::_startUIAnimation()
{
    m_pBarriers[kFirstLandingIndex]->runAction(STActionManager::getSinkAnimation(kFirstLandingDelay));
    m_pBarriers[kSecondLandingIndex]->runAction(STActionManager::getSinkAnimation(kSecondLandingDelay));
}

void BarrierLayer::_gameOverAnimation()
{
    engine::log("BarrierLayer::_gameOverAnimation");
}
