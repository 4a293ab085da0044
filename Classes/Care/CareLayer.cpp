/*
 * Runs the care steps one after another: each patient screen reports back through onCareGameDone,
 * which adds the screen for the next step, until the bugs step brings up the reward board instead.
 * The board's buttons come back through didClickItem, either to replay from the first step or to
 * leave for the place of the reward. The reward's name is held in the layer from the showing of
 * the board until that click.
 */
#include "Classes/Care/CareLayer.h"

#include "Classes/Care/CareRoleLayer.h"
#include "Classes/Reward/GameOverBoard.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/ButtonsLayer.h"
#include "Classes/Scene/GameController.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

engine::Scene* CareLayer::scene()
{
    return wrapInScene(create());
}

CareLayer* CareLayer::create()
{
    return engine::createAutoreleased<CareLayer>();
}

bool CareLayer::init()
{
    if (!initWithBgFileName("Care/bg.jpg")) {
        return false;
    }
    setTouchEnabled(false);
    m_pButtonsLayer = ButtonsLayer::addTo(this, this, kButtonsZOrder);
    _initUI();
    return true;
}

void CareLayer::_initUI()
{
    _addCareRoleLayer(kCareRoleIssueSticks);
}

CareRoleLayer* CareLayer::_addCareRoleLayer(CareRoleIssueType type)
{
    CareRoleLayer* patient = CareRoleLayer::createWithIssueType(type);
    if (patient == nullptr) {
        engine::log("CareLayer::_addCareRoleLayer==>no patient screen for step %d", static_cast<int>(type));
        return nullptr;
    }
    patient->setDelegate(this);
    // Above the finished screen, which slides away beneath it.
    addChild(patient, kPatientZOrder);
    return patient;
}

void CareLayer::_loadCareRoleLayer(CareRoleIssueType type)
{
    engine::log("CareLayer::_loadCareRoleLayer = %d", static_cast<int>(type));
    _addCareRoleLayer(type);
}

void CareLayer::onCareGameDone(CareRoleIssueType type)
{
    if (type == kCareRoleIssueBugs) {
        _showGameOverBoard();
        return;
    }
    // The next step is simply the next enum value, so sticks (0) leads to hurt (1). This relies on
    // the values staying consecutive, with bugs last.
    _loadCareRoleLayer(static_cast<CareRoleIssueType>(type + 1));
}

void CareLayer::_showGameOverBoard()
{
    // Drawn while the item is still locked; the unlocking comes at the end of this method, after
    // the name has been kept for didClickItem.
    const std::string reward = ItemManager::getInstance()->getRandomLockedItem();
    m_sRewardName = reward;
    GameOverBoard* board = GameOverBoard::createWithRewardItemName(reward);
    if (board != nullptr) {
        board->setLocalZOrder(kBoardZOrder);
        board->setDelegate(this);
        board->showInNode(this, kBoardDelay);
    } else {
        engine::log("CareLayer::_showGameOverBoard==>no board for %s; it is won all the same", reward.c_str());
    }
    ItemManager::getInstance()->setItemUnlock(reward);
}

void CareLayer::didClickItem(int tag)
{
    if (tag != GameOverBoard::kNextTag) {
        _loadCareRoleLayer(kCareRoleIssueSticks);
        return;
    }
    GameController::getInstance()->enterPlaceOfReward(m_sRewardName);
}
