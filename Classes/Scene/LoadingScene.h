// The first screen: the splash picture grows in, and the home screen follows 3 s later (or once
// the host has every asset ready, when it takes longer).
#pragma once

#include "Classes/Scene/GameLayerBase.h"

namespace engine {
class Scene;
}

class LoadingScene : public GameLayerBase {
public:
    static constexpr float kGrowSeconds = 1.0f;
    static constexpr float kShownSeconds = 3.0f;
    static constexpr float kReadyCheckSeconds = 0.05f;

    // A new scene holding one new splash layer; nullptr when it cannot be built.
    static engine::Scene* scene();
    static LoadingScene* create();
    bool init();

    void onEnterTransitionDidFinish() override;
    void loadingCallBack(float dt);

private:
    void waitForAssets();
};
