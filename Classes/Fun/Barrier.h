// One stepping stone of the hopping games: a push button that is a safe stone, a stone that gives
// way, or no stone at all. It counts the one-column steps it has made and wraps back to its start.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/ui/ControlButton.h"

enum BarrierType : int {
    kBarrierTypeWrong = 0,
    kBarrierTypeTarget = 1,
    kBarrierTypeEmpty = 2,
};

// The two pictures every stone of one grid shares.
struct BarrierName {
    std::string wrongImage;
    std::string targetImage;
};

class Barrier;

class BarrierDelegate {
public:
    virtual ~BarrierDelegate() = default;
    virtual void onBarrierDidBacktoStartLocation(Barrier* /*barrier*/) {}
};

class Barrier : public engine::ControlButton {
public:
    Barrier() = default;
    // Auto-released; drawn with the wrong picture until a kind is set.
    static Barrier* create(const BarrierName& name);
    bool init(const BarrierName& name);

    // Kinds 0 and 1 show their picture (touch unchanged); kind 2 hides the stone and turns touch off.
    void setType(BarrierType type);
    BarrierType getType() const { return m_eType; }
    BarrierType getCurrentType() const { return m_eType; }
    // A stretchable picture for kind 0 or 1 at its own size; nullptr for any other kind.
    engine::NineSliceSprite* getBackgroundSpriteForType(BarrierType type) const;

    virtual int getInitCol() const { return m_iInitCol; }
    virtual void setInitCol(int col) { m_iInitCol = col; }
    virtual int getInitRow() const { return m_iInitRow; }
    virtual void setInitRow(int row) { m_iInitRow = row; }
    virtual int getTouchableStep() const { return m_iTouchableStep; }
    virtual void setTouchableStep(int step) { m_iTouchableStep = step; }

    void setStepDoneCount(int count) { m_iStepDoneCount = count; }
    void setStartPosition(const engine::Vec2& position) { m_startPosition = position; }
    void setDelegate(BarrierDelegate* delegate) { m_pDelegate = delegate; }
    int getCurrentStep() const { return m_iCurrentStep; }
    const BarrierName& getBarrierName() const { return m_name; }

    // Puts the stone at step n; it takes taps only at its touchable step and when it is a stone.
    void setStep(int n);
    // One column to the left: the step counts at once, the check runs when the move has ended.
    void stepLeft(float duration, const engine::Vec2& offset);
    void stepDoneCheck();

    // The scale the press zoom starts from and comes back to.
    void setScale(float scale);
    float getBaseScale() const { return m_fBaseScale; }
    // Zooms to the resting scale plus 0.1 while pressed, so each row keeps its own size.
    void setHighlighted(bool highlighted) override;

    // A press is taken only where the stone's picture shows and no stone drawn over it does.
    bool touchBegan(engine::Touch* touch) override;
    // The picture of the stone's kind is solid at the world point (false for no stone).
    bool showsAt(const engine::Vec2& world) const;

protected:
    void abandonPress() override;

private:
    BarrierType m_eType = kBarrierTypeWrong;
    int m_iCurrentStep = 0;
    int m_iTouchableStep = 0;
    int m_iStepDoneCount = 0;
    engine::Vec2 m_startPosition;
    BarrierDelegate* m_pDelegate = nullptr;
    int m_iInitCol = 0;
    int m_iInitRow = 0;
    BarrierName m_name;
    float m_fBaseScale = 1.0f;
};
