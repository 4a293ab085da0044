/*
 * Builds the flower-picking round and carries each tap through to the final report. Creation lays
 * out background, covers, flowers and then a cloud with a randomly drawn target; the background
 * comes first because the meadow positions are worked out from it. A tap on a flower retires it
 * and sends a copy flying to the cloud, and the copy's arrival, not the tap, either adds to the
 * count or shakes the cloud. Target and delivered count are the state these steps share. When the
 * count equals the table's figure, a timer leads to the delegate call and then to the layer's
 * removal.
 */
#include "Classes/Work/PickFlowerLayer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/Component/STActionManager.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

using namespaceST::STVisibleRect;

namespace {

struct FlowerKindRow {
    FlowerColor kind;
    std::array<const char*, 4> pictures;
};

// Six kinds with four entries each make the 24 flowers of kFlowerCount. A kind with fewer pictures
// repeats some, because the number of entries, not of different pictures, sets how many flowers
// grow.
constexpr std::array<FlowerKindRow, 6> kFlowerKinds = {{
    {kFlowerColorMeigui, {"Work/meigui_1.png", "Work/meigui_2.png", "Work/meigui_3.png", "Work/meigui_4.png"}},
    {kFlowerColorBaihe, {"Work/baihe.png", "Work/baihe.png", "Work/baihe.png", "Work/baihe.png"}},
    {kFlowerColorZihua, {"Work/zihua_1.png", "Work/zihua_2.png", "Work/zihua_3.png", "Work/zihua_4.png"}},
    {kFlowerColorLvhua, {"Work/lvhua_1.png", "Work/lvhua_2.png", "Work/lvhua_1.png", "Work/lvhua_2.png"}},
    {kFlowerColorTuhuang, {"Work/tuhuang_1.png", "Work/tuhuang_2.png", "Work/tuhuang_1.png", "Work/tuhuang_2.png"}},
    {kFlowerColorLanse, {"Work/lanse_1.png", "Work/lanse_2.png", "Work/lanse_3.png", "Work/lanse_1.png"}},
}};

struct TargetRow {
    TargetFlowersType target;
    FlowerColor first;
    FlowerColor second; // the same as first when one kind is wanted
    int needed;
};

// The needed figure must equal the number of flowers the row accepts: two kinds of four make 8,
// one kind makes 4. Changing the pictures per kind means changing these too.
constexpr std::array<TargetRow, 4> kTargets = {{
    {kTargetFlowersMeiguiZihua, kFlowerColorMeigui, kFlowerColorZihua, 8},
    {kTargetFlowersLvhua, kFlowerColorLvhua, kFlowerColorLvhua, 4},
    {kTargetFlowersBaihe, kFlowerColorBaihe, kFlowerColorBaihe, 4},
    {kTargetFlowersTuhuangLanse, kFlowerColorTuhuang, kFlowerColorLanse, 8},
}};

constexpr int kZBackground = 0;
constexpr int kZCover = 10;
constexpr int kZCloud = 10;
constexpr int kZFlyingCopy = 10;
// Standing flowers lie above the covers, the cloud and the flying copies, which share 10.
constexpr int kZFlower = 20;

// Where covers and flowers may stand, in the background's own points.
constexpr int kMeadowLeft = 161;
constexpr int kMeadowWidth = 705;
constexpr int kCoverBottom = 65;
// 65 + 446 = 511, so the cover band has the same upper limit as the flower band.
constexpr int kCoverHeight = 446;
constexpr int kFlowerTop = 511;

const char* const kTapSound = "Sounds/play.mp3";
const char* const kPickSound = "Sounds/29_flowertopot.mp3";
const char* const kRightSound = "Sounds/31_rightflower.mp3";
const char* const kWrongSound = "Sounds/48_ao.mp3";

const TargetRow* targetRow(TargetFlowersType target)
{
    for (const TargetRow& row : kTargets) {
        if (row.target == target) {
            return &row;
        }
    }
    return nullptr;
}

void play(const char* file)
{
    SoundUtil::getInstance()->playSound(file);
}

} // namespace

// The new layer is deleted here if either init step fails; otherwise it is handed over
// auto-released, so the caller has to add it to a parent to keep it.
PickFlowerLayer* PickFlowerLayer::createWithHomeIndex(int homeIndex)
{
    auto* layer = new PickFlowerLayer();
    if (!layer->init() || !layer->initWithHomeIndex(homeIndex)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PickFlowerLayer::initWithHomeIndex(int homeIndex)
{
    setTouchPriority(kTouchPriority);
    // Together with touchBegan returning true, this keeps touches from whatever lies behind the
    // game. Flowers are asked earlier, at priority 100 against 110.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    m_iHomeIndex = homeIndex;
    _initUI();
    _initShield();
    _initFlower();
    _initTargetFlower();
    return m_pBg != nullptr && m_pCloud != nullptr;
}

// A target without a table row accepts nothing. For a one-kind target both comparisons test the
// same value.
bool PickFlowerLayer::_checkIfRightColor(int kind, TargetFlowersType target)
{
    const TargetRow* row = targetRow(target);
    return row != nullptr && (kind == row->first || kind == row->second);
}

int PickFlowerLayer::neededFlowers(TargetFlowersType target)
{
    const TargetRow* row = targetRow(target);
    return row != nullptr ? row->needed : 0;
}

void PickFlowerLayer::_initUI()
{
    m_pBg = engine::Sprite::createOrPlaceholder("Work/bg_1.jpg");
    m_pBg->setOpacity(0);
    const engine::Vec2 centre = STVisibleRect::getDesignCeneter();
    STVisibleRect::setPosition(m_pBg, centre.x, centre.y);
    m_pBg->setScale(STVisibleRect::getRealDesignScale());
    addChild(m_pBg, kZBackground);
}

// Goes through world space, so the background's scale and position are included. It needs m_pBg
// already placed, scaled and added, which is why _initUI runs before the covers and flowers are
// made.
engine::Vec2 PickFlowerLayer::_fromBackground(float x, float y) const
{
    return convertToNodeSpace(m_pBg->convertToWorldSpace(engine::Vec2(x, y)));
}

void PickFlowerLayer::_initShield()
{
    for (int set = 0; set < 3; ++set) {
        for (int k = 1; k <= 4; ++k) {
            engine::Sprite* cover = engine::Sprite::createOrPlaceholder("Work/zhedang_" + std::to_string(k) + ".png");
            const int x = kMeadowLeft + RandomUtil::below(kMeadowWidth);
            const int y = kCoverBottom + RandomUtil::below(kCoverHeight);
            cover->setPosition(_fromBackground(static_cast<float>(x), static_cast<float>(y)));
            cover->setOpacity(0);
            addChild(cover, kZCover);
            // The delay depends on k alone, so the three covers with the same picture fade in
            // together: k = 1 at once, k = 4 after 1.5 s, fully shown at 2.25 s.
            cover->runAction(engine::Sequence::create({
                engine::DelayTime::create(0.5f * static_cast<float>(k - 1)),
                engine::FadeIn::create(0.75f),
            }));
        }
    }
}

void PickFlowerLayer::_initFlower()
{
    // On a screen much taller than the design the band above the offset could vanish; keep one row.
    const int bottom = static_cast<int>(STVisibleRect::getDesignOffset().y + 100.0f);
    // With no offset, bottom is 100 and the span 411; with an offset of 450, bottom is 550 and the
    // span falls back to 1.
    const int span = kFlowerTop - bottom > 0 ? kFlowerTop - bottom : 1;
    int n = 0;
    for (const FlowerKindRow& row : kFlowerKinds) {
        for (const char* picture : row.pictures) {
            // Counted before loading, so a picture that fails leaves a gap in the rhythm instead
            // of shifting the later flowers. The first flower starts to grow after 0.1 s, the 24th
            // after 2.4 s.
            ++n;
            ItemBase* flower = ItemBase::create(picture);
            if (flower == nullptr) {
                engine::log("PickFlowerLayer::_initFlower==>cannot load \"%s\"", picture);
                continue;
            }
            flower->setTouchable(true);
            flower->addItemTouchDelegate(this);
            flower->setTouchPriority(kFlowerTouchPriority);
            flower->setScale(0.0f);
            // The pointer slot holds the kind as a plain number, not an address. It must be read
            // back through the same casts and never dereferenced or freed.
            flower->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(row.kind)));
            const int x = kMeadowLeft + RandomUtil::below(kMeadowWidth);
            const int y = bottom + RandomUtil::below(span);
            flower->setPosition(_fromBackground(static_cast<float>(x), static_cast<float>(y)));
            addChild(flower, kZFlower);
            flower->runAction(engine::Sequence::create({
                engine::DelayTime::create(0.1f * static_cast<float>(n)),
                engine::ScaleTo::create(0.75f, 1.0f),
                engine::CallFunc::create([this] { _flowerEffect(); }),
            }));
        }
    }
}

void PickFlowerLayer::_initTargetFlower()
{
    // The drawn number is cast straight to the enum, so the target values must stay consecutive
    // from 0 and match the number of rows. Target 0 shows tishi_1.png.
    m_eTarget = static_cast<TargetFlowersType>(RandomUtil::below(static_cast<int>(kTargets.size())));
    const std::string picture = "Work/tishi_" + std::to_string(static_cast<int>(m_eTarget) + 1) + ".png";
    m_pCloud = engine::Sprite::createOrPlaceholder(picture);
    STVisibleRect::setPosition(m_pCloud, 1250.0f, 667.0f);
    addChild(m_pCloud, kZCloud);
    m_pCloud->runAction(engine::MoveBy::create(2.0f, engine::Vec2(-300.0f, 0.0f)));
}

void PickFlowerLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    _startUIAnimation();
}

void PickFlowerLayer::_startUIAnimation()
{
    m_pBg->runAction(engine::FadeIn::create(0.5f));
    // The two moves cancel out, so each 40 s round adds no lasting shift to the cloud.
    m_pCloud->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveBy::create(20.0f, engine::Vec2(-800.0f, 0.0f)),
        engine::MoveBy::create(20.0f, engine::Vec2(800.0f, 0.0f)),
    })));
    STActionManager::runFloatAnimation(m_pCloud, 3.0f);
}

void PickFlowerLayer::_flowerEffect()
{
    // lrand48 gives no negative numbers, so the remainder is 0 or 1 and about half of the opening
    // flowers make a sound.
    if (lrand48() % 2 == 1) {
        play(kRightSound);
    }
}

bool PickFlowerLayer::touchBegan(engine::Touch* /*touch*/)
{
    play(kTapSound);
    return true;
}

void PickFlowerLayer::itemTouchDidBegan(ItemBase* item, engine::Touch* /*touch*/)
{
    if (item == nullptr) {
        return;
    }
    play(kTapSound);
    play(kPickSound);
    // Must happen at once: the flower stays on screen for another 0.75 s, and a second tap in that
    // time would send a second copy and count the flower twice.
    item->setTouchable(false);
    item->runAction(engine::Sequence::create({
        engine::RotateBy::create(0.75f, 360.0f),
        engine::RemoveSelf::create(),
    }));
    // Runs beside the sequence above, not inside it, so the flower shrinks while it turns; both
    // take 0.75 s, and then it is removed.
    item->runAction(engine::ScaleTo::create(0.75f, 0.0f));
    _onFlowerPicked(item);
}

void PickFlowerLayer::_onFlowerPicked(ItemBase* flower)
{
    const int kind = static_cast<int>(reinterpret_cast<intptr_t>(flower->getUserData()));
    engine::log("_onFlowerPicked = %d", kind);
    _flowerAnimation(flower);
    STActionManager::starInNode(flower, 1);
}

// The flower itself shrinks where it stands, so a copy with the same frame makes the journey. Both
// are children of this layer, so the position carries over unchanged.
void PickFlowerLayer::_flowerAnimation(ItemBase* flower)
{
    engine::Sprite* copy = engine::Sprite::createWithSpriteFrame(flower->getSpriteFrame());
    if (copy == nullptr) {
        return;
    }
    copy->setPosition(flower->getPosition());
    addChild(copy, kZFlyingCopy);
    // Towards where the cloud is now; it keeps drifting meanwhile.
    engine::FiniteTimeAction* fly = engine::Spawn::create({
        engine::MoveTo::create(1.0f, m_pCloud->getPosition()),
        engine::RotateBy::create(1.0f, 360.0f),
    });
    const int kind = static_cast<int>(reinterpret_cast<intptr_t>(flower->getUserData()));
    // Right or wrong is settled at the tap, but takes effect on arrival. A right copy is counted
    // after 1.0 + 0.15 = 1.15 s; a wrong one shakes the cloud at 1.0 s, drops away and is gone at
    // 1.75 s without counting.
    if (_checkIfRightColor(kind, m_eTarget)) {
        copy->runAction(engine::Sequence::create({
            fly,
            engine::ScaleTo::create(0.15f, 0.0f),
            engine::CallFunc::create([this] { _onRightColorOnCloud(); }),
            engine::RemoveSelf::create(),
        }));
        return;
    }
    copy->runAction(engine::Sequence::create({
        fly,
        engine::CallFunc::create([this] { _onWrongColorOnCloud(); }),
        engine::Spawn::create({
            engine::MoveBy::create(0.75f, engine::Vec2(800.0f, -800.0f)),
            engine::RotateBy::create(0.75f, 360.0f),
        }),
        engine::RemoveSelf::create(),
    }));
}

void PickFlowerLayer::_onRightColorOnCloud()
{
    STActionManager::starInNode(m_pCloud, 1);
    ++m_iDelivered;
    _checkIfGameComplete();
    play(kRightSound);
}

void PickFlowerLayer::_onWrongColorOnCloud()
{
    STActionManager::shakeNode(m_pCloud, 2.0f);
    play(kWrongSound);
}

void PickFlowerLayer::_checkIfGameComplete()
{
    // The count rises by one per arrival, so testing for equality starts the ending a single time.
    // Copies may land in another order than they were tapped.
    if (m_iDelivered != neededFlowers(m_eTarget)) {
        return;
    }
    engine::log("_checkIfGameComplete");
    scheduleOnce([this](float) { _gameDone(); }, 1.0f, "PickFlowerLayer::_gameDone");
}

void PickFlowerLayer::_gameDone()
{
    _dismissThisLayer();
}

void PickFlowerLayer::_dismissThisLayer()
{
    if (m_pDelegate != nullptr) {
        // The delegate is called while the layer still stands, and the layer uses itself again
        // right after. The delegate must therefore not destroy it inside this call; it removes
        // itself 0.75 s later.
        m_pDelegate->onPickFlowerGameDone(static_cast<int>(m_eTarget) + 1, m_eTarget);
    }
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.75f),
        engine::RemoveSelf::create(),
    }));
}
