// The little game that makes the honey: a cloud drifts over a meadow and shows which flowers the
// bees want; the child taps flowers, and when every wanted flower has reached the cloud the game
// tells its delegate and goes away.
#pragma once

#include "Classes/Component/ItemBase.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

// The six kinds of flower; each flower keeps its kind as the node's user data.
enum FlowerColor : int {
    kFlowerColorMeigui = 100,
    kFlowerColorBaihe = 101,
    kFlowerColorZihua = 102,
    kFlowerColorLvhua = 103,
    kFlowerColorTuhuang = 104,
    kFlowerColorLanse = 105,
};

// What the cloud asks for.
enum TargetFlowersType : int {
    kTargetFlowersMeiguiZihua = 0,
    kTargetFlowersLvhua = 1,
    kTargetFlowersBaihe = 2,
    kTargetFlowersTuhuangLanse = 3,
};

class PickFlowerLayerDelegate {
public:
    virtual ~PickFlowerLayerDelegate() = default;
    // honeyIndex is the target plus 1.
    virtual void onPickFlowerGameDone(int honeyIndex, TargetFlowersType target) = 0;
};

class PickFlowerLayer : public engine::Layer, public ItemTouchDelegate {
public:
    static constexpr int kTouchPriority = 110;
    static constexpr int kFlowerTouchPriority = 100;
    static constexpr int kFlowerCount = 24;

    PickFlowerLayer() = default;
    // Auto-released; nullptr when the layer cannot be built.
    static PickFlowerLayer* createWithHomeIndex(int homeIndex);
    bool initWithHomeIndex(int homeIndex);

    void setDelegate(PickFlowerLayerDelegate* delegate) { m_pDelegate = delegate; }

    // The kinds the target accepts and how many flowers it needs (all flowers of those kinds).
    static bool _checkIfRightColor(int kind, TargetFlowersType target);
    static int neededFlowers(TargetFlowersType target);

    int getHomeIndex() const { return m_iHomeIndex; }
    TargetFlowersType getTarget() const { return m_eTarget; }
    int getDeliveredCount() const { return m_iDelivered; }
    engine::Sprite* getCloud() const { return m_pCloud; }
    engine::Sprite* getBackground() const { return m_pBg; }

    void itemTouchDidBegan(ItemBase* item, engine::Touch* touch) override;
    bool touchBegan(engine::Touch* touch) override;
    void onEnterTransitionDidFinish() override;

private:
    void _initUI();
    void _initShield();
    void _initFlower();
    void _initTargetFlower();
    void _startUIAnimation();
    void _flowerEffect();
    void _onFlowerPicked(ItemBase* flower);
    void _flowerAnimation(ItemBase* flower);
    void _onRightColorOnCloud();
    void _onWrongColorOnCloud();
    void _checkIfGameComplete();
    void _gameDone();
    void _dismissThisLayer();
    // A point of the background's own space, in this layer's space.
    engine::Vec2 _fromBackground(float x, float y) const;

    engine::Sprite* m_pBg = nullptr; // children of this layer
    PickFlowerLayerDelegate* m_pDelegate = nullptr;
    int m_iHomeIndex = 0;
    engine::Sprite* m_pCloud = nullptr;
    TargetFlowersType m_eTarget = kTargetFlowersMeiguiZihua;
    int m_iDelivered = 0;
};
