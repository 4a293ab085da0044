// The base of every screen: a full-screen background picture, the back key with the start-over
// question, and the reaction to the game-wide pause and resume while the screen is on stage.
#pragma once

#include "Classes/Scene/DialogCallback.h"
#include "engine/input/KeypadDelegate.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
} // namespace engine

class GameLayerBase : public engine::Layer, public DialogCallback, public engine::KeypadDelegate {
public:
    static constexpr int kBackgroundTag = 0;
    static constexpr int kDialogZOrder = 9999;

    // The layer with the picture centred on the design screen and scaled to cover the layout
    // space. False only when the layer itself cannot be made (a missing picture is drawn as a
    // placeholder and logged).
    virtual bool initWithBgFileName(const char* path);
    // Answers to the start-over question: YES goes home, NO leaves things as they are.
    void onNegativeClick(void* userData) override;
    void onPositiveClick(void* userData) override;
    // The game paused and resumed: this layer's and the background's own timers and actions.
    virtual void onPause();
    virtual void onResume();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Asks "Are you sure you want to start over?" unless a dialog is already showing.
    void keyBackClicked() override;

    engine::Sprite* getBackground() const { return m_pBg; }

    // A new scene holding the layer; nullptr when there is no layer.
    static engine::Scene* wrapInScene(GameLayerBase* layer);

protected:
    // A two-button question over this screen with this screen as its callback; nothing while
    // another dialog is showing.
    void _askQuestion(const char* content, const char* positive, const char* negative, void* userData);

    engine::Sprite* m_pBg = nullptr; // a child of this layer
};
