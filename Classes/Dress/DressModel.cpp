/*
 * Maps each body part to a table row and derives from it the file names of the pieces and their
 * place and depth on the figure. A worn piece is a child tagged with its part; that tag is the
 * only record of what is worn, and onDress uses it to choose between adding a child and changing
 * its picture.
 */
#include "Classes/Dress/DressModel.h"

#include "Classes/Component/STActionManager.h"
#include "engine/base/Log.h"

namespace {

// Rows must stand in the order of the enum, because rowOf uses the part as the index. Depths run
// from the body at 0 through skirt, scarf and wings to the hat at 4.
constexpr DressPartRow kParts[DressModel::kPartCount] = {
    {kDressModelPartWings, "Dress/chibang", 15, 275.0f, 356.0f, 3, 180.0f},
    {kDressModelPartHat, "Dress/maozi", 15, 127.0f, 298.0f, 4, 160.0f},
    {kDressModelPartBody, "Dress/shenti", 15, 333.0f, 190.0f, 0, 130.0f},
    {kDressModelPartScarf, "Dress/weijin", 15, 197.0f, 192.0f, 2, 200.0f},
    {kDressModelPartSkirt, "Dress/qunzi", 15, 281.0f, 190.0f, 1, 240.0f},
};

} // namespace

bool DressModel::isPart(int value)
{
    return value >= 0 && value < kPartCount;
}

const DressPartRow& DressModel::rowOf(DressModelPart part)
{
    // An unknown part gets the row of the wings, so the reference is valid for any value.
    return kParts[isPart(part) ? part : kDressModelPartWings];
}

DressModel* DressModel::create(const std::string& picture)
{
    return engine::createAutoreleased<DressModel>(picture);
}

std::string DressModel::getDressItemName(DressModelPart part, int n)
{
    return std::string(rowOf(part).folder) + "/" + std::to_string(n) + ".png";
}

void DressModel::getDressItemIconNames(DressModelPart part, std::vector<std::string>& list)
{
    const DressPartRow& row = rowOf(part);
    for (int n = 1; n <= row.pieces; ++n) {
        list.push_back(std::string(row.folder) + "/icon/" + std::to_string(n) + ".png");
    }
}

engine::Sprite* DressModel::getPiece(DressModelPart part) const
{
    return dynamic_cast<engine::Sprite*>(getChildByTag(part));
}

void DressModel::onDress(DressModelPart part, const std::string& name)
{
    if (!isPart(part)) {
        engine::log("DressModel::onDress==>no part %d; %s stays off", static_cast<int>(part), name.c_str());
        return;
    }
    engine::Sprite* fresh = engine::Sprite::create(name);
    if (fresh == nullptr) {
        engine::log("DressModel::onDress==>no picture %s; the figure stays as it was", name.c_str());
        return;
    }
    const DressPartRow& row = rowOf(part);
    fresh->setPosition(engine::Vec2(row.x, row.y));
    engine::Sprite* piece = getPiece(part);
    if (piece != nullptr) {
        // Only the frame is taken over; the child keeps its tag, place and depth, and the fresh
        // sprite is never added.
        piece->setDisplayFrame(fresh->getSpriteFrame());
    } else {
        addChild(fresh, row.zOrder, part);
        piece = fresh;
    }
    // By now piece is the child on the figure in both cases, so the stars appear on what is really
    // shown.
    STActionManager::starInNode(piece, 1);
}
