/*
 * Builds one patient screen, plays its entrance and takes it away once the issue is treated.
 * createWithIssueType parks the bee to the right with its marks as children, and onEnter slides it
 * in. Four of the steps share _initToolIssue, which is driven by a table and ends in
 * toolsDidWorkDone; the wound step builds its own band-aid list and ends in _gameDone. Both
 * endings go through _tellDone, which reports at most once, and through _dismissThisLayer, which
 * slides the bee out and removes the layer.
 */
#include "Classes/Care/CareRoleLayer.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/RectMenu.h"
#include "Classes/Component/STActionManager.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/util/DRScrollView.h"
#include "Classes/util/NodeHelper.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/STVisibleRect.h"
#include "Classes/util/SoundUtil.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr const char* kBackground = "Care/bg.jpg";
constexpr const char* kPatientPicture = "Care/mifeng_1.png";
constexpr const char* kWoundPicture = "Care/shangkou.png";
constexpr const char* kPanelPicture = "Dress/ui_2.png";
constexpr const char* kAppearSound = "Sounds/30_roleappear.m4a";
constexpr const char* kPageTurnSound = "Sounds/46_pageturn.m4a";
constexpr const char* kWoundPlastSound = "Sounds/47_woundplast.mp3";
constexpr const char* kDoneSound = "Sounds/33_showpot.mp3";

// Where the patient stands on the background picture.
constexpr engine::Vec2 kPatientOnBackground{551.0f, 380.0f};
constexpr engine::Vec2 kWoundAt{368.0f, 452.0f};
constexpr float kListHeight = 5400.0f;
constexpr float kBandageX = 70.0f;
constexpr float kFirstBandageY = 5295.0f;
constexpr float kBandageSpacing = 180.0f;
constexpr int kOverlayZOrder = 0;
constexpr int kToolZOrder = 1;
constexpr int kPanelZOrder = 1;
constexpr int kPlaceholderZOrder = 1;

// One row per step treated with a tool; the hurt step has none, because _initCareRoleIssue_Hurt
// builds it directly. Mark positions are in the patient's own coordinates, as the marks become its
// children. An empty {} leaves the picture null, and _initToolIssue skips it.
constexpr CareToolIssueRow kToolIssues[] = {
    {kCareRoleIssueSticks,
     {{"Care/ci.png", 358, 424, 0.8f}, {"Care/ci.png", 428, 520, 0.9f}, {"Care/ci.png", 461, 429, 1.0f}, {}},
     "Care/jiazi_1.png",
     {0, 60, 15, 15},
     true,
     nullptr,
     0,
     0},
    {kCareRoleIssueDust,
     {{"Care/huichen.png", 287, 463, 1.0f}, {}, {}, {}},
     "Care/saohui.png",
     {26, 190, 80, 160},
     false,
     nullptr,
     0,
     0},
    {kCareRoleIssueDirty,
     {{"Care/niba.png", 287, 463, 1.0f}, {}, {}, {}},
     "Care/penwu.png",
     {-95, 222, 50, 50},
     false,
     "Particle/spray.plist",
     14,
     244},
    {kCareRoleIssueBugs,
     {{"Care/xijun_1.png", 264, 461, 0.8f},
      {"Care/xijun_2.png", 335, 402, 0.9f},
      {"Care/xijun_3.png", 378, 499, 1.0f},
      {"Care/xijun_4.png", 436, 426, 1.1f}},
     "Care/jiazi_1.png",
     {0, 60, 15, 15},
     true,
     nullptr,
     0,
     0},
};

// Gives null for a step without a row, such as hurt. The four tool steps dereference the result
// unchecked, so each needs its row to stay in the table.
const CareToolIssueRow* toolIssueRow(CareRoleIssueType type)
{
    for (const CareToolIssueRow& row : kToolIssues) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// A germ wriggles on the spot: there and back by a small random step, for ever.
void crawl(engine::Node* germ)
{
    // The remainder is 0 to 10, so a step is between -5 and 5 points: a draw of 27 leaves 5 and
    // gives 0. The return move is the exact opposite, which keeps the germ from drifting away
    // however long it repeats.
    const float dx = static_cast<float>(lrand48() % 11 - 5);
    const float dy = static_cast<float>(lrand48() % 11 - 5);
    // Worked in double: a draw near 1 made float first would round up to 1.
    const auto there = static_cast<float>(0.2 + 0.5 * RandomUtil::unit());
    const auto back = static_cast<float>(0.2 + 0.5 * RandomUtil::unit());
    germ->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveBy::create(there, engine::Vec2(dx, dy)),
        engine::MoveBy::create(back, engine::Vec2(-dx, -dy)),
    })));
}

std::string numbered(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

} // namespace

CareRoleLayer* CareRoleLayer::createWithIssueType(CareRoleIssueType type)
{
    // The layer is not handed to the autorelease pool until both inits have succeeded, so a
    // failure has to delete it here.
    auto* layer = new CareRoleLayer();
    if (!layer->init() || !layer->initIssueAndToolWithType(type)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CareRoleLayer::initIssueAndToolWithType(CareRoleIssueType type)
{
    // Checked before any picture is built, so a value outside 0 to 4 leaves no half-made screen.
    // createWithIssueType turns the failure into nullptr.
    if (type < kCareRoleIssueSticks || type > kCareRoleIssueBugs) {
        engine::log("CareRoleLayer::initIssueAndToolWithType==>no issue %d", static_cast<int>(type));
        return false;
    }
    _initUI();
    m_eIssueType = type;
    switch (type) {
    case kCareRoleIssueSticks:
        _initCareRoleIssue_Sticks();
        break;
    case kCareRoleIssueHurt:
        _initCareRoleIssue_Hurt();
        break;
    case kCareRoleIssueDust:
        _initCareRoleIssue_Dust();
        break;
    case kCareRoleIssueDirty:
        _initCareRoleIssue_Dirty();
        break;
    case kCareRoleIssueBugs:
        _initCareRoleIssue_Bugs();
        break;
    }
    // Parks the bee 1200 points to the right of its resting place, for the entrance to undo. The
    // marks are its children and move along with it.
    m_pPatient->setPositionX(m_pPatient->getPositionX() + kPatientShift);
    return true;
}

void CareRoleLayer::_initUI()
{
    m_pBg = engine::Sprite::createOrPlaceholder(kBackground);
    m_pBg->setOpacity(0);
    const engine::Vec2 centre = STVisibleRect::getDesignCeneter();
    STVisibleRect::setPosition(m_pBg, centre.x, centre.y);
    m_pBg->setScale(STVisibleRect::getRealDesignScale());
    addChild(m_pBg);

    m_pPatient = engine::Sprite::createOrPlaceholder(kPatientPicture);
    // The resting place is a point on the background picture, so the background needs its
    // position, scale and parent before the point is converted. m_patientPlace keeps the spot
    // without the later shift.
    const engine::Vec2 world = m_pBg->convertToWorldSpace(kPatientOnBackground);
    m_patientPlace = convertToNodeSpace(world) - engine::Vec2(STVisibleRect::getDesignOffset().x, 0.0f);
    m_pPatient->setPosition(m_patientPlace);
    addChild(m_pPatient);
}

void CareRoleLayer::_initCareRoleIssue_Sticks()
{
    _initToolIssue(*toolIssueRow(kCareRoleIssueSticks));
}

void CareRoleLayer::_initCareRoleIssue_Dust()
{
    _initToolIssue(*toolIssueRow(kCareRoleIssueDust));
}

void CareRoleLayer::_initCareRoleIssue_Dirty()
{
    _initToolIssue(*toolIssueRow(kCareRoleIssueDirty));
}

void CareRoleLayer::_initCareRoleIssue_Bugs()
{
    _initToolIssue(*toolIssueRow(kCareRoleIssueBugs));
    for (FadeSprite* germ : m_vOverlays) {
        crawl(germ);
    }
}

void CareRoleLayer::_initToolIssue(const CareToolIssueRow& row)
{
    for (const CareOverlaySpot& spot : row.overlays) {
        if (spot.picture == nullptr) {
            continue;
        }
        FadeSprite* overlay = FadeSprite::create(spot.picture, kFadeSpriteTypeFadeOut);
        // A mark whose picture is missing is left out, and the tool handler is given the ones that
        // loaded.
        if (overlay == nullptr) {
            engine::log("CareRoleLayer::_initToolIssue==>no picture %s", spot.picture);
            continue;
        }
        overlay->setPosition(engine::Vec2(spot.x, spot.y));
        overlay->setScale(spot.scale);
        m_pPatient->addChild(overlay, kOverlayZOrder);
        m_vOverlays.push_back(overlay);
    }

    m_pTool = TargetRectMoveItem::create(row.tool);
    if (m_pTool == nullptr) {
        engine::log("CareRoleLayer::_initToolIssue==>no tool %s", row.tool);
        return;
    }
    m_pTool->setTouchable(true);
    m_pTool->setActionRectLocal(
        engine::Rect(row.actionRect[0], row.actionRect[1], row.actionRect[2], row.actionRect[3]));
    m_pTool->setTouchEndHandleType(kTouchEndHandleBackToStart);
    STVisibleRect::setPosition(m_pTool, kToolHome.x, kToolHome.y);
    m_pTool->setStartLocation(m_pTool->getPosition());
    addChild(m_pTool, kToolZOrder);

    // The handlers are members of this layer, so the pointer stays valid as long as the layer
    // lives. The cast gives both branches a common type. init is passed m_vOverlays, which has to
    // be filled by now.
    ToolHandler* handler = row.nail ? static_cast<ToolHandler*>(&m_nailHandler) : &m_paperHandler;
    handler->init(m_pTool, m_vOverlays);
    if (row.nail) {
        m_nailHandler.setDelegate(this);
    } else {
        m_paperHandler.setDelegate(this);
    }
    // A mark that has fully faded reports to the handler and not to this layer, which learns of
    // the end through toolsDidWorkDone.
    for (FadeSprite* overlay : m_vOverlays) {
        overlay->setDelegate(handler);
    }
    if (row.particle != nullptr) {
        handler->setParticleEffect(row.particle, engine::Vec2(row.particleX, row.particleY));
    }
}

void CareRoleLayer::_initCareRoleIssue_Hurt()
{
    FadeSprite* wound = FadeSprite::create(kWoundPicture, kFadeSpriteTypeFadeOut);
    if (wound != nullptr) {
        wound->setPosition(kWoundAt);
        m_pPatient->addChild(wound, kOverlayZOrder);
        m_vOverlays.push_back(wound);
    }
    // Made hidden over the wound, with band-aid 1 as its first picture. _onBandageDidSelected
    // finds it by kBandageTag, swaps in the chosen picture and shows it.
    engine::Sprite* placeholder = engine::Sprite::createOrPlaceholder(numbered("Care/Chuangketie/%d.png", 1));
    placeholder->setPosition(kWoundAt);
    placeholder->setVisible(false);
    m_pPatient->addChild(placeholder, kOverlayZOrder, kBandageTag);

    engine::Sprite* panel = engine::Sprite::createOrPlaceholder(kPanelPicture);
    const engine::Size panelSize = panel->getContentSize();
    STVisibleRect::setPosition(panel, panelSize.width * 0.5f - STVisibleRect::getDesignOffset().x,
                               STVisibleRect::getDesignCeneter().y);
    addChild(panel, kPanelZOrder);

    m_pBandageStrip = DRScrollView::create(engine::Size(panelSize.width, panelSize.height - 20.0f));
    m_pBandageStrip->setDirection(engine::ScrollViewDirection::Vertical);
    m_pBandageStrip->setPosition(engine::Vec2(10.0f, 10.0f));
    m_pBandageStrip->setTouchEnabled(true);
    m_pBandageStrip->setTouchPriority(99);
    panel->addChild(m_pBandageStrip);
    ButtonsLayer::keepBelowBar(m_pBandageStrip);

    std::vector<engine::MenuItem*> bandages;
    for (int i = 1; i <= kBandageCount; ++i) {
        engine::MenuItemSprite* item = NodeHelper::menuItemSprite(numbered("Care/Chuangketie/icon/%d.png", i).c_str());
        if (item == nullptr) {
            continue;
        }
        // Band-aid 1 sits at 5295 and each next one 180 lower, down to 75 for number 30, all
        // within the 5400 points of the list. Position and tag both come from i, so a missing icon
        // leaves a gap and does not renumber the rest.
        item->setPosition(engine::Vec2(kBandageX, kFirstBandageY - kBandageSpacing * static_cast<float>(i - 1)));
        item->setTag(i);
        item->setTarget(this, &CareRoleLayer::_onBandageDidSelected);
        bandages.push_back(item);
    }
    m_pBandageMenu = RectMenu::createWithArray(bandages);
    if (m_pBandageMenu == nullptr) {
        return;
    }
    m_pBandageMenu->setPosition(engine::Vec2::zero());
    m_pBandageStrip->setContainer(m_pBandageMenu);
    m_pBandageStrip->setContentSize(engine::Size(panelSize.width, kListHeight));
    // The list starts at its bottom end and runs up to band-aid 1, so the child sees them all pass.
    m_pBandageStrip->setContentOffsetInDuration(m_pBandageStrip->minContainerOffset(), 1.0f);
    SoundUtil::getInstance()->playSound(kPageTurnSound);
}

void CareRoleLayer::onEnter()
{
    engine::Layer::onEnter();
    _startUIAnimation();
}

// The slide is relative: it overshoots the resting place by 100 points and comes back, and -1300 +
// 100 = -1200 cancels kPatientShift. A bee that rests at x 500 goes from 1700 to 400 and then to
// 500. Change the shift and these moves together.
void CareRoleLayer::_startUIAnimation()
{
    m_pBg->runAction(engine::FadeIn::create(0.5f));
    // A tool grabbed while the bee slides in took the marks where they were; where they rest is
    // what counts from then on.
    m_pPatient->runAction(engine::Sequence::create({
        engine::MoveBy::create(0.55f, engine::Vec2(-1300.0f, 0.0f)),
        engine::MoveBy::create(0.12f, engine::Vec2(100.0f, 0.0f)),
        engine::CallFunc::create([this] { _onPatientInPlace(); }),
    }));
    SoundUtil::getInstance()->playSound(kAppearSound);
}

void CareRoleLayer::_onPatientInPlace()
{
    if (m_pTool != nullptr) {
        m_pTool->updateTargetRects();
    }
}

void CareRoleLayer::_onBandageDidSelected(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    // m_bTold is not set until the delay at the end has passed; in the meantime it is the disabled
    // menu that stops a second pick.
    if (item == nullptr || m_bTold) {
        return;
    }
    engine::log("CareRoleLayer::_onBandageDidSelected==>band-aid %d", item->getTag());
    SoundUtil::getInstance()->playSound(kWoundPlastSound);
    // One band-aid per wound: the list takes no further presses.
    if (auto* menu = dynamic_cast<engine::Menu*>(item->getParent())) {
        menu->setEnabled(false);
    }
    auto* placeholder = dynamic_cast<engine::Sprite*>(m_pPatient->getChildByTag(kBandageTag));
    // If this picture does not load, the placeholder is still shown, with band-aid 1 on it, and
    // the step finishes as usual.
    engine::Sprite* chosen = engine::Sprite::create(numbered("Care/Chuangketie/%d.png", item->getTag()));
    if (placeholder != nullptr) {
        if (chosen != nullptr) {
            placeholder->setDisplayFrame(chosen->getSpriteFrame());
        }
        placeholder->setVisible(true);
        STActionManager::starInNode(placeholder, kPlaceholderZOrder);
    }
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kBandageDoneDelay),
        engine::CallFunc::create([this] { _gameDone(); }),
    }));
}

void CareRoleLayer::_gameDone()
{
    SoundUtil::getInstance()->playSound(kDoneSound);
    _tellDone();
    _dismissThisLayer();
}

void CareRoleLayer::toolsDidWorkDone()
{
    // A repeated report would otherwise play the sound again and queue a second dismissal, since
    // _tellDone guards no more than the delegate call.
    if (m_bTold) {
        return;
    }
    SoundUtil::getInstance()->playSound(kDoneSound);
    _changeRoleToNormalState();
    // The report goes out before the delay, so the care centre adds the next screen while this one
    // stays in place for another 1.5 s.
    _tellDone();
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kToolDoneDismissDelay),
        engine::CallFunc::create([this] { _dismissThisLayer(); }),
    }));
}

void CareRoleLayer::_changeRoleToNormalState()
{
    if (engine::Sprite* healthy = engine::Sprite::create(kPatientPicture)) {
        m_pPatient->setDisplayFrame(healthy->getSpriteFrame());
    }
    STActionManager::starInNode(this, 1);
}

void CareRoleLayer::_tellDone()
{
    if (m_bTold) {
        return;
    }
    // Set before the call, so a report that comes in while the delegate is running finds the step
    // already told. It is set even when there is no delegate.
    m_bTold = true;
    if (m_pDelegate != nullptr) {
        m_pDelegate->onCareGameDone(m_eIssueType);
    }
}

void CareRoleLayer::_dismissThisLayer()
{
    engine::log("_dismissThisLayer m_eIssueType = %d", static_cast<int>(m_eIssueType));
    // Removal waits 1.2 s, longer than the 0.5 s slide and the 1.0 s fade, so neither is cut off;
    // lengthening them may mean raising kRemoveDelay too. After a tool step the layer goes 1.5 +
    // 1.2 = 2.7 s after the report.
    m_pPatient->runAction(engine::MoveBy::create(0.5f, engine::Vec2(-kPatientShift, 0.0f)));
    m_pBg->runAction(engine::FadeOut::create(1.0f));
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kRemoveDelay),
        engine::RemoveSelf::create(true),
    }));
}
