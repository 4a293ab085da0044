#include "Classes/Scene/ParentalGate.h"

#include <algorithm>
#include <cstdint>

#include "Classes/Scene/GameManager.h"
#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/RandomUtil.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

using namespaceST::STVisibleRect;

namespace {

constexpr const char* kFont = "fonts/Sign Painter's Gothic SmC JL.ttf";
constexpr engine::Color3B kTextColour{255, 255, 218};
// Factors from two to nine: an adult knows the product at once, a small child cannot read it.
constexpr const char* kNumberWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
constexpr int kLowestFactor = 2;
constexpr int kHighestFactor = 9;
constexpr float kButtonScale = 1.4f;
// The buttons' centres in the panel, as fractions of its size: two rows of two.
constexpr float kColumns[] = {0.3f, 0.7f};
constexpr float kRows[] = {0.46f, 0.2f};

ParentalGate* s_showing = nullptr;

int drawFactor()
{
    return kLowestFactor + RandomUtil::below(kHighestFactor - kLowestFactor + 1);
}

} // namespace

ParentalGate* ParentalGate::ask(std::function<void()> proceed)
{
    if (s_showing != nullptr) {
        return nullptr;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        engine::log("ParentalGate: no screen to ask on; staying");
        return nullptr;
    }
    auto* gate = engine::createAutoreleased<ParentalGate>(std::move(proceed));
    if (gate == nullptr) {
        return nullptr;
    }
    scene->addChild(gate, kZOrder);
    return gate;
}

ParentalGate* ParentalGate::showing()
{
    return s_showing;
}

bool ParentalGate::init(std::function<void()> proceed)
{
    if (!ExtensionLayer::init(engine::Color4B{0, 0, 0, 190})) {
        return false;
    }
    setTouchPriority(kTouchPriority);
    m_proceed = std::move(proceed);
    _makeQuestion();

    auto* panel =
        engine::NineSliceSprite::create("UI/dialog_bg.png", engine::Rect(0, 0, 150, 150), engine::Rect(50, 50, 50, 50));
    panel->setPreferredSize(engine::Size(kWidth, kHeight));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    STVisibleRect::setPosition(panel, 512, 384);
    addChild(panel);

    auto* title = engine::Label::create("For grown-ups", kFont, 36);
    title->setPosition(kWidth * 0.5f, kHeight * 0.87f);
    title->setColor(kTextColour);
    panel->addChild(title);
    auto* question = engine::Label::create(m_question, kFont, 46);
    question->setPosition(kWidth * 0.5f, kHeight * 0.72f);
    question->setColor(kTextColour);
    panel->addChild(question);

    m_pMenu = engine::Menu::create();
    m_pMenu->setPosition(0, 0);
    m_pMenu->setTouchPriority(kTouchPriority - 1);
    panel->addChild(m_pMenu);
    for (int i = 0; i < kChoices; ++i) {
        const char* file = "UI/dialog_btn_pos.png";
        auto* button = engine::MenuItemSprite::create(engine::Sprite::createOrPlaceholder(file),
                                                      engine::Sprite::createOrPlaceholder(file));
        button->setTarget(this, &ParentalGate::_onButton);
        button->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(m_choices[i])));
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        button->setScale(kButtonScale);
        button->setPosition(kWidth * kColumns[i % 2], kHeight * kRows[i / 2]);
        const engine::Size& size = button->getContentSize();
        auto* number = engine::Label::create(std::to_string(m_choices[i]), kFont, 40, size,
                                             engine::TextHAlignment::Center, engine::TextVAlignment::Center);
        number->setPosition(size.width * 0.5f, size.height * 0.5f);
        number->setColor(kTextColour);
        button->addChild(number);
        m_pMenu->addChild(button);
        m_buttons[i] = button;
    }
    return true;
}

void ParentalGate::_makeQuestion()
{
    m_factors = {drawFactor(), drawFactor()};
    int answer = getAnswer();
    m_question = std::string("What is ") + kNumberWords[m_factors[0]] + " times " + kNumberWords[m_factors[1]] + "?";
    // Wrong numbers a guess at the right one's neighbours would find: the next and previous rows
    // of the table, then plain neighbours.
    const int near[] = {
        m_factors[0] * (m_factors[1] + 1),
        (m_factors[0] + 1) * m_factors[1],
        m_factors[0] * (m_factors[1] - 1),
        (m_factors[0] - 1) * m_factors[1],
        answer + 1,
        answer - 1,
        answer + 2,
        answer + 10,
    };
    m_choices[0] = answer;
    int filled = 1;
    int first = RandomUtil::below(4);
    for (int k = 0; k < 8 && filled < kChoices; ++k) {
        int candidate = near[(first + k) % 8];
        bool taken = candidate <= 0 ||
                     std::find(m_choices.begin(), m_choices.begin() + filled, candidate) != m_choices.begin() + filled;
        if (!taken) {
            m_choices[filled++] = candidate;
        }
    }
    for (int i = kChoices - 1; i > 0; --i) {
        std::swap(m_choices[i], m_choices[RandomUtil::below(i + 1)]);
    }
}

void ParentalGate::onEnter()
{
    ExtensionLayer::onEnter();
    s_showing = this;
    // The back key's questions stay away while the gate is up.
    GameManager* manager = GameManager::getInstance();
    m_wasDialogShowing = manager->getDialogIsShowing();
    manager->setDialogShowing(true);
    engine::NotificationCenter::getInstance()->post(NotificationNames::kNotifyPause);
    engine::log("ParentalGate: asking \"%s\" (buttons %d, %d, %d, %d)", m_question.c_str(), m_choices[0], m_choices[1],
                m_choices[2], m_choices[3]);
}

void ParentalGate::onExit()
{
    if (s_showing == this) {
        s_showing = nullptr;
    }
    GameManager::getInstance()->setDialogShowing(m_wasDialogShowing);
    engine::NotificationCenter::getInstance()->post(NotificationNames::kNotifyResume);
    ExtensionLayer::onExit();
}

void ParentalGate::_onButton(engine::Ref* sender)
{
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    choose(static_cast<int>(reinterpret_cast<intptr_t>(button->getUserData())));
}

void ParentalGate::choose(int value)
{
    if (m_answered) {
        return;
    }
    m_answered = true;
    bool right = value == getAnswer();
    engine::log("ParentalGate: %d is %s", value, right ? "right; going on" : "wrong; the game goes on");
    std::function<void()> proceed = right ? std::move(m_proceed) : nullptr;
    _close();
    if (proceed) {
        proceed();
    }
}

void ParentalGate::_close()
{
    engine::RefPtr<ParentalGate> keep(this);
    removeFromParent(true);
}
