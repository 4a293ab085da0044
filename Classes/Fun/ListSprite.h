// A tile of the scrolling backdrop: a sprite linked to the tiles before and after it in a ring.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"

class ListSprite : public engine::Sprite {
public:
    ListSprite() = default;
    // Auto-released; nullptr when the picture cannot be loaded.
    static ListSprite* create(const std::string& file);
    bool init(const std::string& file) { return initWithFile(file); }

    // The links are not owned.
    virtual engine::Node* getlastNode() const { return m_pLastNode; }
    virtual void setlastNode(engine::Node* node) { m_pLastNode = node; }
    virtual engine::Node* getnextNode() const { return m_pNextNode; }
    virtual void setnextNode(engine::Node* node) { m_pNextNode = node; }

private:
    engine::Node* m_pLastNode = nullptr;
    engine::Node* m_pNextNode = nullptr;
};
