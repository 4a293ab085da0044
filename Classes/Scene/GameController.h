// The scene controller: every switch from one screen to another goes through here, and it keeps
// the little state that must outlive a scene switch. Scenes are built fresh on every entry.
#pragma once

#include <string>

#include "Classes/util/SingleTon.h"

namespace engine {
class Scene;
}

class GameController : public SingleTon<GameController> {
public:
    // The fade through black between two scenes.
    static constexpr float kTransitionSeconds = 1.25f;

    // Every screen the game can switch to; each has one row in the table of screens.
    enum class Screen { Loading, Home, GameSelect, Rescue, Care, Dress, Work, LandGame, RiverGame };

    // Builds the screen's scene and switches to it.
    void enter(Screen screen);

    void enterLoadingScene() { enter(Screen::Loading); }
    void enterHomeScene() { enter(Screen::Home); }
    void enterGameSelectScene() { enter(Screen::GameSelect); }
    void enterRescueScene() { enter(Screen::Rescue); }
    void enterCareScene() { enter(Screen::Care); }
    void enterDressScene() { enter(Screen::Dress); }
    void enterWorkScene() { enter(Screen::Work); }
    void enterLandGameScene() { enter(Screen::LandGame); }
    void enterRiverGameScene() { enter(Screen::RiverGame); }

    // The reward board's next button: on to the place where the reward can be used (its
    // category's place; the award cup leads to the dress room).
    void enterPlaceOfReward(const std::string& rewardName);

    // The reward item a hopping game must award instead of a random one; empty when none.
    std::string requestKey;

    // Read-only probes: the screen the last switch went to (none before the first), its entry
    // name, and how many switches have been made since start.
    const Screen* getLastEntered() const { return m_pLastEntered; }
    const char* getLastEnteredName() const;
    int getSwitchCount() const { return m_iSwitchCount; }

private:
    friend class SingleTon<GameController>;
    GameController() = default;

    // Builds the scene and runs it directly when none is running yet, else fades to it. While
    // a fade runs, every further request is ignored (logged once per fade).
    void _switchTo(engine::Scene* (*build)(), const char* operation);

    bool m_ignoredLogged = false;
    const Screen* m_pLastEntered = nullptr; // a row of the table of screens
    int m_iSwitchCount = 0;
};
