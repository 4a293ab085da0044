/*
 * Rolls an endless backdrop made of tiles that stand side by side and are linked in a ring. Each
 * stepRoll moves all of them by the same offset, and the update on every frame takes a tile that
 * has gone out on the left and puts it behind its predecessor in the ring. Updates run from the
 * end of the scene transition until the layer exits.
 */
#include "Classes/Fun/BackgroundLayer.h"

#include "Classes/Scene/NotificationNames.h"
#include "Classes/util/STVisibleRect.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/NotificationCenter.h"

using namespaceST::STVisibleRect;

BackgroundLayer* BackgroundLayer::create(const std::vector<std::string>& imageNames)
{
    return engine::createAutoreleased<BackgroundLayer>(imageNames);
}

bool BackgroundLayer::init(const std::vector<std::string>& imageNames)
{
    if (!engine::Layer::init()) {
        return false;
    }
    if (imageNames.empty()) {
        engine::log("BackgroundLayer::init==>no picture for the backdrop");
        return false;
    }
    m_vImageNames = imageNames;
    // A lone picture is used twice: a single tile would be its own predecessor and leave a gap
    // while it rolls.
    if (m_vImageNames.size() == 1) {
        m_vImageNames.push_back(m_vImageNames.front());
    }
    const float scale = STVisibleRect::getRealDesignScale();
    const float designWidth = STVisibleRect::getDesignSize().width;
    m_fTileWidth = scale * designWidth;
    // At this x the right edge of a tile has just reached 0: with a design width of 1024 and scale
    // 1 the limit is -512 and the tile spans -1024 to 0.
    m_fWrapLimitX = -0.5f * designWidth * scale;
    const engine::Vec2 centre = STVisibleRect::getDesignCeneter();

    for (size_t i = 0; i < m_vImageNames.size(); ++i) {
        ListSprite* tile = ListSprite::create(m_vImageNames[i]);
        if (tile == nullptr) {
            engine::log("BackgroundLayer::init==>cannot load \"%s\"", m_vImageNames[i].c_str());
            return false;
        }
        // The first tile is centred and the rest follow to its right: with centre 512 and width
        // 1024 they stand at 512, 1536, 2560.
        tile->setPosition(centre.x + static_cast<float>(i) * m_fTileWidth, centre.y);
        tile->setTag(static_cast<int>(i));
        tile->setScale(scale);
        addChild(tile);
        m_vTiles.emplace_back(tile);
    }
    const size_t count = m_vTiles.size();
    for (size_t i = 0; i < count; ++i) {
        // The count is added before 1 is taken off because the index is unsigned and would wrap at
        // 0. With three tiles, tile 0 gets (0 + 3 - 1) % 3 = 2 as its predecessor.
        m_vTiles[i]->setlastNode(m_vTiles[(i + count - 1) % count].get());
        m_vTiles[i]->setnextNode(m_vTiles[(i + 1) % count].get());
    }
    for (const auto& tile : m_vTiles) {
        engine::log("getnextNode TAG = %d", tile->getnextNode()->getTag());
    }
    return true;
}

void BackgroundLayer::stepRoll(float duration, const engine::Vec2& offset)
{
    for (const auto& tile : m_vTiles) {
        // Each tile needs an action of its own, since an action drives one node at a time. Equal
        // offsets and durations keep the tiles one width apart.
        tile->runAction(engine::MoveBy::create(duration, offset));
    }
}

void BackgroundLayer::onPause()
{
    // A pause leaves the hop under way to finish (the stones' moves run on): the tiles it carries
    // must go on wrapping, or a strip of nothing shows at the right edge until the resume.
    engine::log("BackgroundLayer::onPause==>the tiles keep wrapping while a hop finishes");
}

// Nothing was stopped by the pause, so there is nothing to start again.
void BackgroundLayer::onResume() {}

void BackgroundLayer::update(float /*dt*/)
{
    updateBackgroundSprite();
}

void BackgroundLayer::updateBackgroundSprite()
{
    for (const auto& tile : m_vTiles) {
        // Only the left side is watched, so the wrapping serves rolls to the left.
        if (tile->getPositionX() >= m_fWrapLimitX) {
            continue;
        }
        // Behind the tile before it in the ring: with two tiles that is the other one, and with
        // more it is the rightmost, so the ring never overlaps itself.
        engine::Node* behind = tile->getlastNode();
        if (behind == nullptr) {
            continue;
        }
        // Placed from the neighbour's position rather than moved by a fixed distance, so going
        // past the limit opens no gap: with two tiles of 1024 at -520 and 504, the first goes to
        // 1528.
        tile->setPosition(behind->getPosition() + engine::Vec2(m_fTileWidth, 0.0f));
    }
}

void BackgroundLayer::onEnter()
{
    engine::Layer::onEnter();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, NotificationNames::kPauseGame, [this] { onPause(); });
    center->addObserver(this, NotificationNames::kResumeGame, [this] { onResume(); });
}

void BackgroundLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    scheduleUpdate();
}

void BackgroundLayer::onExit()
{
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The callbacks hold a bare pointer to this layer, so they must be gone before it can be
    // destroyed.
    center->removeObserver(this, NotificationNames::kPauseGame);
    center->removeObserver(this, NotificationNames::kResumeGame);
    unscheduleUpdate();
    engine::Layer::onExit();
}
