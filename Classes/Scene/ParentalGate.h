// The parental gate: a multiplication written out in words with four big number buttons over
// the running screen. The right number lets the guarded action go on; any other closes the gate.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "Classes/Scene/ExtensionLayer.h"

namespace engine {
class Label;
class MenuItemSprite;
class Ref;
} // namespace engine

class ParentalGate : public ExtensionLayer {
public:
    static constexpr int kZOrder = 10000;
    // Before every dialog's buttons, which it covers.
    static constexpr int kTouchPriority = -400;
    static constexpr float kWidth = 780;
    static constexpr float kHeight = 560;
    static constexpr int kChoices = 4;

    // Shows a new question over the running screen; nothing while a gate is already showing or
    // when there is no screen. proceed runs after the right answer.
    static ParentalGate* ask(std::function<void()> proceed);
    // The gate on stage, or nullptr.
    static ParentalGate* showing();

    bool init(std::function<void()> proceed);
    void onEnter() override;
    void onExit() override;

    // A number was chosen (what a button's press does).
    void choose(int value);

    const std::string& getQuestion() const { return m_question; }
    int getAnswer() const { return m_factors[0] * m_factors[1]; }
    const std::array<int, kChoices>& getChoices() const { return m_choices; }
    engine::MenuItemSprite* getChoiceButton(int index) const { return m_buttons[index]; }

private:
    void _makeQuestion();
    void _onButton(engine::Ref* sender);
    void _close();

    std::function<void()> m_proceed;
    std::array<int, 2> m_factors{};
    std::array<int, kChoices> m_choices{};
    std::array<engine::MenuItemSprite*, kChoices> m_buttons{}; // descendants of this layer
    std::string m_question;
    bool m_answered = false;
    bool m_wasDialogShowing = false;
};
