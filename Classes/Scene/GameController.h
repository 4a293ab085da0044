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

    void enterLoadingScene();
    void enterHomeScene();
    void enterGameSelectScene();
    void enterRescueScene();
    void enterCareScene();
    void enterDressScene();
    void enterWorkScene();
    void enterLandGameScene();
    void enterRiverGameScene();

    // The reward item a hopping game must award instead of a random one; empty when none.
    std::string requestKey;
    // Where a reward board's next button leads: the dress room (true) or the workshop (false).
    bool nextSceneIsDress = true;

private:
    friend class SingleTon<GameController>;
    GameController() = default;

    // Builds the scene and runs it directly when none is running yet, else fades to it. While
    // a fade runs, every further request is ignored (logged once per fade).
    void _switchTo(engine::Scene* (*build)(), const char* operation);

    bool m_ignoredLogged = false;
};
