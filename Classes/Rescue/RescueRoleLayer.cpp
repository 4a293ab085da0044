/*
 * Runs the treatment of one bee: a patient wearing overlays for its ailment, and a tool the player
 * drags onto them. The ailment's value selects both a row of pictures and places and a set-up
 * operation, which links tool, overlays and one of the handler members. The handler reports to
 * toolsDidWorkDone(), which changes the bee's look, tells the delegate and schedules the
 * dismissal. Set-up happens before the layer is shown; onEnter() then slides the patient in, and
 * the target rectangles are taken again once it rests.
 */
#include "Classes/Rescue/RescueRoleLayer.h"

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/STActionManager.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/util/MusicDefine.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

using namespaceST::STVisibleRect;

namespace {

constexpr const char* kBackgroundFile = "Rescue/bg.jpg";
constexpr const char* kSickFile = "Rescue/mifeng_2.png";
constexpr const char* kHealthyFile = "Rescue/mifeng_1.png";
constexpr const char* kEyeDropMovingFile = "Rescue/yanyaoshui_2.png";
constexpr const char* kEyeDropParticle = "Particle/eyeDrop.plist";
const engine::Vec2 kPatientOnBackground(390, 366);
const engine::Vec2 kEyeDropParticleAt(0, 0);
constexpr float kBackgroundFadeIn = 0.5f;
constexpr float kSlideIn = 0.75f;
constexpr float kSlideOutDistance = 800.0f;
constexpr float kSlideOut = 1.0f;
constexpr int kStarZOrder = 1;
constexpr const char* kDismissKey = "_dismissThisLayer";

// One ailment: its overlay on the patient (for the bugs the picture of each of the four) and its tool.
struct RescueIssueRow {
    RescueRoleIssueType type;
    const char* overlay;
    int overlayZOrder;
    engine::Vec2 overlayAt; // in the patient's space; unused for the bugs
    const char* tool;
    engine::Rect actionRect; // in the tool's space
};

// The action rectangle may lie outside the tool's picture: the last row starts 100 points below
// the tool's origin, so that tool works on what is beneath it.
constexpr RescueIssueRow kIssues[RescueRoleLayer::kIssueCount] = {
    {kRescueRoleIssueWater, "Rescue/shui.png", 3, {429, 398}, "Rescue/zhijin.png", {26, 34, 140, 120}},
    {kRescueRoleIssueNet, "Rescue/zhizhuwang.png", 6, {472, 386}, "Rescue/jiandao_1.png", {33, 206, 30, 30}},
    {kRescueRoleIssueFaver, "Rescue/fashao.png", 2, {602, 448}, "Rescue/bingdai.png", {46, 47, 70, 80}},
    {kRescueRoleIssueBugs, "Rescue/chongzi.png", 5, {0, 0}, "Rescue/jiazi_1.png", {0, 60, 15, 15}},
    {kRescueRoleIssueWingBroke, "Rescue/chibangshangkou.png", 4, {457, 505}, "Rescue/yaogao.png", {4, 266, 5, 5}},
    {kRescueRoleIssueEyeBlood, "Rescue/hongxuesi.png", 1, {611, 444}, "Rescue/yanyaoshui_1.png", {0, -100, 20, 20}},
};

// Checked while compiling, since the rows are looked up by ailment value and a misplaced one would
// pair a bee with another's overlay and tool.
constexpr bool rowsInValueOrder()
{
    for (int i = 0; i < RescueRoleLayer::kIssueCount; ++i) {
        if (kIssues[i].type != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInValueOrder(), "the ailment table is indexed by the ailment's value");

struct BugRow {
    engine::Vec2 at;
    float scale;
};

constexpr BugRow kBugs[RescueRoleLayer::kBugCount] = {
    {{359, 408}, 0.8f},
    {{340, 317}, 0.9f},
    {{525, 404}, 1.0f},
    {{445, 344}, 1.1f},
};

// Guards the two tables indexed by ailment, because an enum variable can hold a number outside its
// named values.
bool isKnownIssue(int type)
{
    return type >= 0 && type < RescueRoleLayer::kIssueCount;
}

// A bug twitching on the spot for ever: out by up to 5 points each way and back, at its own pace.
void crawl(engine::Node* bug)
{
    // A draw of 8 gives 3 and a draw of 0 gives -5. The way back is the exact negative, so the bug
    // returns to its spot each round and does not drift.
    const float dx = static_cast<float>(RandomUtil::below(11) - 5);
    const float dy = static_cast<float>(RandomUtil::below(11) - 5);
    const float out = static_cast<float>(0.2 + 0.5 * RandomUtil::unit());
    const float back = static_cast<float>(0.2 + 0.5 * RandomUtil::unit());
    bug->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveBy::create(out, engine::Vec2(dx, dy)),
        engine::MoveBy::create(back, engine::Vec2(-dx, -dy)),
    })));
}

} // namespace

RescueRoleLayer* RescueRoleLayer::createWithIssueType(RescueRoleIssueType type)
{
    auto* layer = new RescueRoleLayer();
    // The second step runs only if the first succeeded. A layer that fails either is deleted here,
    // before autorelease(), so it is not released a second time.
    if (!layer->init() || !layer->initIssueAndToolWithType(type)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool RescueRoleLayer::init()
{
    return engine::Layer::init();
}

bool RescueRoleLayer::initIssueAndToolWithType(RescueRoleIssueType type)
{
    if (!isKnownIssue(type)) {
        engine::log("RescueRoleLayer::initIssueAndToolWithType==>unknown ailment %d", static_cast<int>(type));
        return false;
    }
    using SetUp = bool (*)(RescueRoleLayer&);
    // The set-up operation of each ailment, by its value.
    static constexpr SetUp kSetUps[kIssueCount] = {
        [](RescueRoleLayer& layer) { return layer._initRescueRoleIssue_Water(); },
        [](RescueRoleLayer& layer) { return layer._initRescueRoleIssue_Net(); },
        [](RescueRoleLayer& layer) { return layer._initRescueRoleIssue_Faver(); },
        [](RescueRoleLayer& layer) { return layer._initRescueRoleIssue_Bugs(); },
        [](RescueRoleLayer& layer) { return layer._initRescueRoleIssue_WingBroke(); },
        [](RescueRoleLayer& layer) { return layer._initRescueRoleIssue_EyeBlood(); },
    };
    // The order matters: the set-up operations read the ailment to find their row and hang
    // overlays on the patient that _initUI() creates.
    m_eIssueType = type;
    _initUI();
    if (!kSetUps[type](*this)) {
        return false;
    }
    // Set-up ran with the patient at its resting place. Only now is it moved left, by the same
    // distance the slide in _startUIAnimation() adds back.
    m_pPatient->setPosition(m_patientPlace - engine::Vec2(kSlideDistance, 0));
    return true;
}

void RescueRoleLayer::_initUI()
{
    m_pBg = engine::Sprite::createOrPlaceholder(kBackgroundFile);
    // Starts invisible, as the fade-in on entering brings it up.
    m_pBg->setOpacity(0);
    const engine::Vec2 centre = STVisibleRect::getDesignCeneter();
    STVisibleRect::setPosition(m_pBg, centre.x, centre.y);
    m_pBg->setScale(STVisibleRect::getRealDesignScale());
    addChild(m_pBg);

    m_pPatient = engine::Sprite::createOrPlaceholder(kSickFile);
    // The background must have its position and scale by now, because the patient's place is read
    // through its transform.
    m_patientPlace = convertToNodeSpace(m_pBg->convertToWorldSpace(kPatientOnBackground));
    m_patientPlace.x -= STVisibleRect::getDesignOffset().x;
    m_pPatient->setPosition(m_patientPlace);
    addChild(m_pPatient);
}

// Overlays are children of the patient, so they slide with it and their places are in its space.
// Each is also listed in m_vOverlays, from which the handlers are wired. A null result makes the
// whole screen fail, since the ailment could not be cured.
FadeSprite* RescueRoleLayer::_addOverlay(const char* file, int zOrder, const engine::Vec2& at, float scale)
{
    FadeSprite* overlay = FadeSprite::create(file, kFadeSpriteTypeFadeOut);
    if (overlay == nullptr) {
        engine::log("RescueRoleLayer::_addOverlay==>cannot load %s; this bee cannot be treated", file);
        return nullptr;
    }
    overlay->setPosition(at);
    overlay->setScale(scale);
    m_pPatient->addChild(overlay, zOrder);
    m_vOverlays.push_back(overlay);
    return overlay;
}

TargetRectMoveItem* RescueRoleLayer::_addTool()
{
    const RescueIssueRow& row = kIssues[m_eIssueType];
    TargetRectMoveItem* tool = TargetRectMoveItem::create(row.tool);
    if (tool == nullptr) {
        engine::log("RescueRoleLayer::_addTool==>cannot load %s; this bee cannot be treated", row.tool);
        return nullptr;
    }
    tool->setTouchable(true);
    tool->setActionRectLocal(row.actionRect);
    tool->setTouchEndHandleType(kTouchEndHandleBackToStart);
    STVisibleRect::setPosition(tool, kToolHome.x, kToolHome.y);
    // The start is read back from the tool, not taken from kToolHome, because STVisibleRect may
    // place it elsewhere. This is the spot the tool returns to when let go, so it has to follow
    // the positioning.
    tool->setStartLocation(tool->getPosition());
    // The tool belongs to the layer, not to the patient, so it stays put while the bee slides in.
    addChild(tool, kToolZOrder);
    m_pTool = tool;
    return tool;
}

bool RescueRoleLayer::_addSingleOverlayAndTool()
{
    const RescueIssueRow& row = kIssues[m_eIssueType];
    // The overlay comes first; if it fails, no tool is created.
    return _addOverlay(row.overlay, row.overlayZOrder, row.overlayAt, 1.0f) != nullptr && _addTool() != nullptr;
}

// Links one overlay, one tool and a handler, whatever the handler's class, provided it has init()
// and setDelegate() and can be the overlay's delegate. Reports then run from the overlay to the
// handler and from the handler to this layer.
template<typename Handler>
bool RescueRoleLayer::_wireSingle(Handler& handler)
{
    if (!_addSingleOverlayAndTool()) {
        return false;
    }
    // The list cannot be empty here, as the step above has just added the overlay.
    FadeSprite* overlay = m_vOverlays.front();
    handler.init(m_pTool, overlay);
    handler.setDelegate(this);
    overlay->setDelegate(&handler);
    return true;
}

bool RescueRoleLayer::_initRescueRoleIssue_Water()
{
    return _wireSingle(m_paperHandler);
}

bool RescueRoleLayer::_initRescueRoleIssue_Net()
{
    return _wireSingle(m_netHandler);
}

bool RescueRoleLayer::_initRescueRoleIssue_Faver()
{
    return _wireSingle(m_iceBagHandler);
}

bool RescueRoleLayer::_initRescueRoleIssue_WingBroke()
{
    return _wireSingle(m_wingHandler);
}

bool RescueRoleLayer::_initRescueRoleIssue_EyeBlood()
{
    if (!_wireSingle(m_eyeBloodHandler)) {
        return false;
    }
    // These extras follow the wiring because m_pTool is set only there.
    m_pTool->setMovingName(kEyeDropMovingFile);
    m_eyeBloodHandler.setParticleEffect(kEyeDropParticle, kEyeDropParticleAt);
    return true;
}

bool RescueRoleLayer::_initRescueRoleIssue_Bugs()
{
    const RescueIssueRow& row = kIssues[kRescueRoleIssueBugs];
    for (const BugRow& bug : kBugs) {
        FadeSprite* overlay = _addOverlay(row.overlay, row.overlayZOrder, bug.at, bug.scale);
        if (overlay == nullptr) {
            return false;
        }
        crawl(overlay);
    }
    if (_addTool() == nullptr) {
        return false;
    }
    // The handler gets the list after all four bugs are in it, so the cure covers the full set. As
    // with a single overlay, each bug then reports to the handler.
    m_nailHandler.init(m_pTool, m_vOverlays);
    m_nailHandler.setDelegate(this);
    for (FadeSprite* bug : m_vOverlays) {
        bug->setDelegate(&m_nailHandler);
    }
    return true;
}

void RescueRoleLayer::onEnter()
{
    engine::Layer::onEnter();
    _startUIAnimation();
}

void RescueRoleLayer::_startUIAnimation()
{
    // Background and patient move together: the fade takes 0.5 s and the slide 0.75 s. The slide
    // is relative, so it ends at m_patientPlace only from the start set during initialisation.
    m_pBg->runAction(engine::FadeIn::create(kBackgroundFadeIn));
    // A tool grabbed while the bee slides in took the marks where they were; where they rest is
    // what counts from then on.
    m_pPatient->runAction(engine::Sequence::create({
        engine::MoveBy::create(kSlideIn, engine::Vec2(kSlideDistance, 0)),
        engine::CallFunc::create([this] { _onPatientInPlace(); }),
    }));
}

void RescueRoleLayer::_onPatientInPlace()
{
    if (m_pTool != nullptr) {
        m_pTool->updateTargetRects();
    }
}

void RescueRoleLayer::toolsDidWorkDone()
{
    // The handlers report once; a second report must not heal, reward or dismiss twice.
    if (m_bHealed) {
        return;
    }
    // Set before the delegate is called, so the rescue room already sees this patient as healed
    // while it prepares the reward.
    m_bHealed = true;
    engine::log("RescueRoleLayer::toolsDidWorkDone==>ailment %d healed", static_cast<int>(m_eIssueType));
    SoundUtil::getInstance()->playEffect(kSound_33_showpot);
    _changeRoleToNormalState();
    if (m_pDelegate != nullptr) {
        m_pDelegate->onRescueGameDone();
    }
    // The dismissal waits for kDismissDelay, leaving the cured bee in view, and takes place even
    // without a delegate.
    scheduleOnce([this](float) { _dismissThisLayer(); }, kDismissDelay, kDismissKey);
}

void RescueRoleLayer::_changeRoleToNormalState()
{
    // A missing picture does not stop the cure: the stars, the reward and the dismissal still
    // follow.
    if (engine::SpriteFrame* healthy = engine::SpriteFrame::create(kHealthyFile)) {
        m_pPatient->setDisplayFrame(healthy);
    } else {
        engine::log("RescueRoleLayer::_changeRoleToNormalState==>cannot load %s; the bee keeps its look", kHealthyFile);
    }
    STActionManager::starInNode(m_pPatient, kStarZOrder);
}

// Three actions start together: the patient leaves to the left, the background fades and the layer
// counts down to its own removal. A kRemoveDelay shorter than the 1 s of the first two would cut
// them off.
void RescueRoleLayer::_dismissThisLayer()
{
    m_pPatient->runAction(engine::MoveBy::create(kSlideOut, engine::Vec2(-kSlideOutDistance, 0)));
    m_pBg->runAction(engine::FadeOut::create(kSlideOut));
    // Removal comes last in the sequence, since it takes the patient, the background and the tool
    // out along with the layer.
    runAction(engine::Sequence::create({engine::DelayTime::create(kRemoveDelay), engine::RemoveSelf::create(true)}));
}
