/*
 * Switches screens through one table that gives each Screen value its scene builder and log name.
 * enter picks the row and _switchTo does the rest: it refuses while a fade runs, builds the scene,
 * records the row and then runs the scene or fades to it. The record and the switch count change
 * only after a scene was built.
 */
#include "Classes/Scene/GameController.h"

#include "Classes/Care/CareLayer.h"
#include "Classes/Dress/DressLayer.h"
#include "Classes/Fun/LandGameLayer.h"
#include "Classes/Fun/RiverGameLayer.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/Scene/GameSelectLayer.h"
#include "Classes/Scene/HomeScene.h"
#include "Classes/Scene/LoadingScene.h"
#include "Classes/Scene/ScreenFit.h"
#include "Classes/Work/WorkLayer.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

#include <iterator>

namespace {

using Screen = GameController::Screen;

struct ScreenRow {
    Screen screen;
    const char* entry; // the name the switch logs
    // A nullptr result means that the build failed, and the current screen stays.
    engine::Scene* (*build)();
};

// Indexed directly by the enum value, so the position of a row matters: Care has the value 4 and
// must be the fifth row.
constexpr ScreenRow kScreens[] = {
    {Screen::Loading, "enterLoadingScene", &LoadingScene::scene},
    {Screen::Home, "enterHomeScene", &HomeScene::scene},
    {Screen::GameSelect, "enterGameSelectScene", &GameSelectLayer::scene},
    {Screen::Rescue, "enterRescueScene", &RescueLayer::scene},
    {Screen::Care, "enterCareScene", &CareLayer::scene},
    {Screen::Dress, "enterDressScene", &DressLayer::scene},
    {Screen::Work, "enterWorkScene", &WorkLayer::scene},
    {Screen::LandGame, "enterLandGameScene", &LandGameLayer::scene},
    {Screen::RiverGame, "enterRiverGameScene", &RiverGameLayer::scene},
};

// Evaluated at compile time, so a misplaced row stops the build. With the Care and Dress rows
// swapped, index 4 would hold the value 5 and the check would fail.
constexpr bool rowsInEnumOrder()
{
    for (size_t i = 0; i < std::size(kScreens); ++i) {
        if (static_cast<size_t>(kScreens[i].screen) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInEnumOrder(), "one row per screen, in the order of GameController::Screen");

} // namespace

void GameController::enter(Screen screen)
{
    const ScreenRow& row = kScreens[static_cast<size_t>(screen)];
    _switchTo(row.build, row.entry);
}

const char* GameController::getLastEnteredName() const
{
    // The stored screen value serves as the table index again; before the first switch there is
    // none and the name is empty.
    return m_pLastEntered != nullptr ? kScreens[static_cast<size_t>(*m_pLastEntered)].entry : "";
}

void GameController::enterPlaceOfReward(const std::string& rewardName)
{
    // Every place other than the workshop leads to the dress room.
    enter(ItemManager::placeOf(rewardName) == RewardPlace::Workshop ? Screen::Work : Screen::Dress);
}

void GameController::_switchTo(engine::Scene* (*build)(), const char* operation)
{
    engine::Director* director = engine::Director::getInstance();
    // A second tap or an answer during the fade must not cut it off and build a second screen.
    if (director->isInTransition()) {
        // Repeated taps during one fade log once; the next accepted request clears the flag.
        if (!m_ignoredLogged) {
            engine::log("GameController::%s ignored: a scene switch is in progress", operation);
            m_ignoredLogged = true;
        }
        return;
    }
    m_ignoredLogged = false;
    engine::log("GameController::%s", operation);
    // A screen is laid out once, when it is built: for the window's shape of that moment.
    ScreenFit::beforeNextScreen();
    engine::Scene* scene = build();
    // Nothing has been recorded yet, so a failed build leaves the last screen and the count
    // untouched.
    if (scene == nullptr) {
        engine::log("GameController::%s==>the scene could not be built; staying where we are", operation);
        return;
    }
    for (const ScreenRow& row : kScreens) {
        // Compares pointers, not text, which works because enter passes the row's own entry
        // pointer. The address kept here stays valid because the table is static.
        if (row.entry == operation) {
            m_pLastEntered = &row.screen;
        }
    }
    ++m_iSwitchCount;
    // The first screen at launch has nothing to fade from.
    if (director->getRunningScene() == nullptr) {
        director->runWithScene(scene);
        return;
    }
    director->replaceSceneWithFade(scene, kTransitionSeconds, engine::Color3B::black());
}
