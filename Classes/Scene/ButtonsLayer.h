// The bar in the top corners of every screen after home: a home button that asks whether to
// start over and a camera button that saves a photo of the screen, without the bar, to the album.
#pragma once

#include "Classes/Scene/DialogCallback.h"
#include "engine/scene/Layer.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Ref;
class ScrollView;
} // namespace engine

class ButtonsDelegate;

class ButtonsLayer : public engine::Layer, public DialogCallback {
public:
    static constexpr int kHomeTag = 2;
    static constexpr int kCameraTag = 4;
    static constexpr int kNextTag = 8;
    // Where the start-over question goes on the bar's screen, and the photo result on the scene.
    static constexpr int kQuestionZOrder = 1000;
    static constexpr int kPhotoResultZOrder = 9999;

    static constexpr const char* kPhotoSavedText = "Your image was saved to your Camera Roll!";
    static constexpr const char* kPhotoFailedText =
        "Your image was unable to be saved. Please check your device storage and try again.";

    static ButtonsLayer* create();
    // The usual bar of an activity screen: next hidden, the screen told of presses, added at zOrder.
    // Returns the bar (a child of the screen), or none when it could not be made.
    static ButtonsLayer* addTo(engine::Node* screen, ButtonsDelegate* delegate, int zOrder);
    bool init();

    // The lower edge of the bar's buttons, in layout points (y up), on this screen's shape.
    static float getBarBottom();
    // Shortens the strip's window from its top, when it reaches up under the bar, so that
    // nothing a child can choose shows (or is touched) below a button of the bar.
    static void keepBelowBar(engine::ScrollView* strip);

    // Not owned; may be none.
    void setDelegate(ButtonsDelegate* delegate) { m_pDelegate = delegate; }
    void setNextHidden();

    // YES to the start-over question goes home; NO leaves the screen as it was.
    void onPositiveClick(void* userData) override;
    void onNegativeClick(void* userData) override;

    void _onBtnClicked(engine::Ref* sender);
    // Photographs the bar's screen without the bar and tells the player how it went.
    void _screenShot();

    engine::MenuItemSprite* getHomeButton() const { return m_pHomeBtn; }
    engine::MenuItemSprite* getCameraButton() const { return m_pCameraBtn; }
    engine::MenuItemSprite* getNextButton() const { return m_pNextBtn; }

private:
    engine::MenuItemSprite* _addButton(const char* file, int tag);
    void _askStartOver();
    void _showPhotoResult(bool saved);

    // Children of this layer through the menu.
    engine::MenuItemSprite* m_pHomeBtn = nullptr;
    engine::MenuItemSprite* m_pCameraBtn = nullptr;
    engine::MenuItemSprite* m_pNextBtn = nullptr;
    engine::Menu* m_pMenu = nullptr;
    ButtonsDelegate* m_pDelegate = nullptr;
};
