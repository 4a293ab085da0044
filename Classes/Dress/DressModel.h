// The bee figure of the dress room: a bare picture that wears at most one piece per body part,
// each at its place and depth on the figure. It also knows the names of the pieces and their
// icons, which are the reward store's keys for them.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

enum DressModelPart : int {
    kDressModelPartWings = 0,
    kDressModelPartHat = 1,
    kDressModelPartBody = 2,
    kDressModelPartScarf = 3,
    kDressModelPartSkirt = 4,
};

// One body part: where its pictures live, how many there are, and how it sits on the figure.
struct DressPartRow {
    DressModelPart part;
    const char* folder;
    int pieces;
    float x; // in the figure's own picture points
    float y;
    int zOrder;
    float spacing; // between the pieces in the dress room's strip
};

class DressModel : public engine::Sprite {
public:
    static constexpr int kPartCount = 5;
    static const DressPartRow& rowOf(DressModelPart part);
    // False for anything but the five parts.
    static bool isPart(int value);

    // Auto-released; nullptr when the picture cannot be loaded.
    static DressModel* create(const std::string& picture);

    // "<folder>/<n>.png": the picture and the reward key of piece n (from 1).
    static std::string getDressItemName(DressModelPart part, int n);
    // Appends "<folder>/icon/1.png" to "<folder>/icon/15.png", in order.
    static void getDressItemIconNames(DressModelPart part, std::vector<std::string>& list);

    // Puts the piece on the figure with sparkling stars; a part already dressed changes its picture.
    void onDress(DressModelPart part, const std::string& name);
    // The piece worn on that part, or nullptr.
    engine::Sprite* getPiece(DressModelPart part) const;
};
