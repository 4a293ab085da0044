#include "Classes/Scene/GameProbes.h"

#include "Classes/Fun/BarrierLayer.h"
#include "Classes/Fun/HopGameLayer.h"
#include "Classes/Scene/GameController.h"
#include "Classes/Scene/GameManager.h"
#include "engine/base/Probe.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

#include <string>

namespace {

// The running hopping game, if the running scene is one.
HopGameLayer* runningHopGame()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    // Direct children only: a game nested deeper in the scene would not be found.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* game = dynamic_cast<HopGameLayer*>(child)) {
            return game;
        }
    }
    return nullptr;
}

// "0 2": the active column's rows of the kind, bottom first; "" outside a hopping game.
std::string activeRows(BarrierType type)
{
    HopGameLayer* game = runningHopGame();
    if (game == nullptr || game->getGrid() == nullptr) {
        return "";
    }
    std::string text;
    for (int row : game->getGrid()->getActiveRowsOfType(type)) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(row);
    }
    return text;
}

} // namespace

void GameProbes::publish()
{
    engine::Probe::publish("scene-entered",
                           [] { return std::string(GameController::getInstance()->getLastEnteredName()); });
    engine::Probe::publish("switch-count",
                           [] { return std::to_string(GameController::getInstance()->getSwitchCount()); });
    engine::Probe::publish("pause-count", [] { return std::to_string(GameManager::getInstance()->getPauseCount()); });
    engine::Probe::publish("hop-safe-rows", [] { return activeRows(kBarrierTypeTarget); });
    engine::Probe::publish("hop-wrong-rows", [] { return activeRows(kBarrierTypeWrong); });
}
