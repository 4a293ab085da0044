// Turns a dragged treatment tool into a treatment step: fades the overlay under the tool, plays
// the tool's animation, particles and sounds, sends the tool home and reports when all is gone.
// The six kinds differ only in the numbers of their row in the table (ToolHandler.cpp).
#pragma once

#include <string>
#include <vector>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Tools/ToolHandlerDelegate.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/ParticleSystem.h"

enum class ToolKind { Nail, Paper, Net, Wing, EyeBlood, IceBag };

// How one kind of handler works its tool.
struct ToolHandlerRow {
    ToolKind kind;
    const char* className;
    bool particleRestartAlways; // otherwise only when it is not emitting
    unsigned int fadeStep;
    bool fadeOnOddDraw;             // otherwise every in-target event fades
    const char* animationFrames[2]; // none when the first is null
    float frameDelay;
    bool animationForever;   // otherwise played once, the tool's picture restored
    const char* chanceSound; // null: no chance sound
    int chanceFrom;          // the sound plays when the draw mod 100 is at least this
    bool severalTargets;     // done overlay by overlay; the animation survives leaving one
    bool streak;             // a motion streak follows the tool
};

class ToolHandler : public engine::Ref, public TargetRectMoveItemDelegate, public FadeSpriteDelegate {
public:
    static constexpr int kToolAnimationTag = 100;
    static const ToolHandlerRow& rowOf(ToolKind kind);

    ~ToolHandler() override;

    // Binds the tool (already on its layer) to the overlays: they become its targets, in order.
    void init(TargetRectMoveItem* tool, const std::vector<FadeSprite*>& targets);
    void init(TargetRectMoveItem* tool, FadeSprite* target);
    // A particle system of the file at p in the tool's coordinates, added to the tool, stopped.
    void setParticleEffect(const std::string& file, const engine::Vec2& p);
    virtual std::string getParticleName() const { return m_sParticleName; }
    virtual void setParticleName(const std::string& name) { m_sParticleName = name; }

    const ToolHandlerRow& getRow() const { return m_row; }
    TargetRectMoveItem* getTool() const { return m_pTool; }
    engine::Touch* getCurrentTouch() const { return m_pCurrentTouch.get(); }
    const std::vector<engine::RefPtr<FadeSprite>>& getTargets() const { return m_vTargets; }
    engine::ParticleSystem* getParticle() const { return m_pParticle; }
    engine::MotionStreak* getStreak() const { return m_pStreak; }

    void itemTouchDidBegan(ItemBase* item, engine::Touch* touch) override;
    void itemTouchDidMoved(ItemBase* item, engine::Touch* touch) override;
    void itemTouchDidEnded(ItemBase* item, engine::Touch* touch) override;
    void ItemDidBackToStartLocation(MovableItem* item) override;
    void itemDidMovedInTargetRect(TargetRectMoveItem* item, int index, TargetRectMoveItemParam param) override;
    void itemDidMoveOutTargetRect(TargetRectMoveItem* item, int index) override;
    bool itemDidEndedInTargetRect(TargetRectMoveItem* item, int index) override;
    void onTargetFadeDone(FadeSprite* sprite) override;

protected:
    explicit ToolHandler(ToolKind kind);
    void _setDelegate(ToolHandlerDelegate* delegate) { m_pDelegate = delegate; }

private:
    bool _hasTargets() const;
    engine::Action* _buildToolAnimation() const;
    void _runToolAnimation();
    void _playChanceSound() const;
    void _fade(FadeSprite* overlay) const;
    void _restartParticle();
    void _stopParticle();
    void _addStreak();
    void _stopToolAnimation();
    void _releaseDrag();
    // The work is done: the tool takes no more touches and its particles stop.
    void _retireTool();
    void _singleTargetDone();
    void _overlayDone(FadeSprite* sprite);
    void _itemWorkDone();

    const ToolHandlerRow& m_row;
    // Retained so that a drag whose end we never heard cannot leave a dangling touch.
    engine::RefPtr<engine::Touch> m_pCurrentTouch;
    TargetRectMoveItem* m_pTool = nullptr; // not owned: a child of the patient layer
    std::vector<engine::RefPtr<FadeSprite>> m_vTargets;
    ToolHandlerDelegate* m_pDelegate = nullptr;
    std::string m_sParticleName;
    engine::ParticleSystem* m_pParticle = nullptr; // not owned: a child of the tool
    engine::MotionStreak* m_pStreak = nullptr;     // not owned: a child of the tool's parent
};
