// The endless backdrop of the hopping games: picture tiles side by side, linked into a ring. The
// scene shifts them left with every hop; a tile that has left on the left comes back on the right.
#pragma once

#include <string>
#include <vector>

#include "Classes/Fun/ListSprite.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"

class BackgroundLayer : public engine::Layer {
public:
    BackgroundLayer() = default;
    // Auto-released; one picture is laid twice so that the ring always has two tiles.
    static BackgroundLayer* create(const std::vector<std::string>& imageNames);
    bool init(const std::vector<std::string>& imageNames);

    // Every tile moves by the offset over the duration.
    void stepRoll(float duration, const engine::Vec2& offset);
    // The game paused and resumed: the wrap-around check goes on all the same, as a hop that
    // has started runs to its end.
    void onPause();
    void onResume();

    const std::vector<engine::RefPtr<ListSprite>>& getTiles() const { return m_vTiles; }
    float getTileWidth() const { return m_fTileWidth; }
    float getWrapLimitX() const { return m_fWrapLimitX; }

    void update(float dt) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

private:
    void updateBackgroundSprite();

    std::vector<std::string> m_vImageNames;
    std::vector<engine::RefPtr<ListSprite>> m_vTiles;
    float m_fTileWidth = 0.0f;
    float m_fWrapLimitX = 0.0f;
};
