// The game's one modal message box: a dimmed backdrop with a panel that pops up, a text and one
// or two buttons. It pauses the game 0.35 s after it opens and resumes it when it is answered;
// only one can show at a time.
#pragma once

#include <string>

#include "Classes/Scene/ExtensionLayer.h"

namespace engine {
class Label;
class MenuItemSprite;
class Ref;
} // namespace engine

class DialogCallback;

class Dialog : public ExtensionLayer {
public:
    static constexpr float kWidth = 650;
    static constexpr float kHeight = 400;
    static constexpr int kButtonTouchPriority = -228;
    static constexpr float kPauseDelay = 0.35f;

    // Nothing while another dialog is showing. buttonCount 1: the positive button only.
    static Dialog* create(const engine::Size& size, void* userData, int buttonCount);
    bool init(const engine::Size& size, void* userData, int buttonCount);

    void setContentText(const std::string& text);
    void setTitleText(const std::string& text);
    void setPositiveBtnText(const std::string& text);
    void setNegativeBtnText(const std::string& text);
    // Not owned; may be none.
    void setCallback(DialogCallback* callback) { m_pCallback = callback; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // A button was pressed: the box closes and, 0.4 s later, the answer is given.
    void onClick(engine::Ref* sender);

    engine::MenuItemSprite* getPositiveButton() const { return m_pPositiveBtn; }
    // None on a one-button dialog.
    engine::MenuItemSprite* getNegativeButton() const { return m_pNegativeBtn; }
    engine::Label* getContentLabel() const { return m_pContentLabel; }
    engine::Node* getBox() const { return m_pBox; }

private:
    void _postPause(float dt);
    void _postResume();
    void _answer(int buttonData);
    void _placeContent();
    engine::MenuItemSprite* _makeButton(const char* file, int userData, engine::Label*& label);

    // All below are descendants of this layer.
    engine::Label* m_pTitleLabel = nullptr;
    engine::LayerColor* m_pBox = nullptr;
    engine::Node* m_pPanel = nullptr;
    engine::Label* m_pContentLabel = nullptr;
    engine::Label* m_pPositiveLabel = nullptr;
    engine::Label* m_pNegativeLabel = nullptr;
    DialogCallback* m_pCallback = nullptr;
    engine::Size m_size;
    int m_iButtonCount = 2;
    void* m_pUserData = nullptr;
    engine::MenuItemSprite* m_pPositiveBtn = nullptr;
    engine::MenuItemSprite* m_pNegativeBtn = nullptr;
    bool m_bPausePosted = false;
    bool m_bAnswered = false;
};
