// The conveyor of stepping stones under the hopping bee: four columns of three stones, of which
// only the column just right of the bee takes taps. Each accepted tap scrolls the grid one column
// left; the column leaving on the left comes back behind the right edge with fresh kinds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Classes/Fun/Barrier.h"
#include "engine/scene/Layer.h"

class BarrierLayerDelegate {
public:
    virtual ~BarrierLayerDelegate() = default;
    // A stone of kind 0 or 1 was tapped; the grid has not scrolled yet.
    virtual void onClickedTargetItem(Barrier* /*barrier*/) {}
    // The tapped wrong stone has faded away.
    virtual void onGameOver() {}
};

class BarrierLayer : public engine::Layer, public BarrierDelegate {
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 3;
    static constexpr int kTouchPriority = -129;
    static constexpr float kStepSeconds = 0.75f;

    BarrierLayer() = default;
    // Auto-released; each list must hold at least one picture path.
    static BarrierLayer* create(const std::vector<std::string>& targetImages,
                                const std::vector<std::string>& wrongImages);
    bool init(const std::vector<std::string>& targetImages, const std::vector<std::string>& wrongImages);

    void setDelegate(BarrierLayerDelegate* delegate) { m_pDelegate = delegate; }
    // While set every touch is swallowed here and taps on stones are ignored.
    void setGameOver(bool gameOver) { m_bGameOver = gameOver; }
    bool isGameOver() const { return m_bGameOver; }

    // Index = column x 3 + row.
    Barrier* getBarrier(int col, int row) const;
    // Read-only probes: the column just right of the bee, the one that takes taps once the grid
    // stands still (-1 before the grid is built), and the rows of that column whose stone is of
    // the kind.
    int getActiveColumn() const;
    std::vector<int> getActiveRowsOfType(BarrierType type) const;
    engine::Node* getGridNode() const { return m_pGridNode; }

    void onBarrierDidBacktoStartLocation(Barrier* barrier) override;

    bool touchBegan(engine::Touch* touch) override;
    void onEnterTransitionDidFinish() override;

private:
    void _initBarrier();
    void _initBarrierType();
    void _resetCol(int col);
    void _nextStep();
    void _nextStepAndGameOver(Barrier* barrier);
    void _setTouchEnableFalse(int col);
    void _onTargetDidSelected(engine::Ref* sender);
    void _startUIAnimation();
    void _gameOverAnimation();

    std::vector<std::string> m_vTargetImages;
    std::vector<std::string> m_vWrongImages;
    std::array<Barrier*, kColumns * kRows> m_pBarriers{}; // children of the grid node
    engine::Node* m_pGridNode = nullptr;                  // a child of this layer
    BarrierLayerDelegate* m_pDelegate = nullptr;
    bool m_bGameOver = true;
};
