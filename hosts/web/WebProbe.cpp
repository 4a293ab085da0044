#include "hosts/web/WebProbe.h"

#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "Classes/Component/FadeSprite.h"
#include "Classes/Component/TargetRectMoveItem.h"
#include "Classes/Rescue/RescueLayer.h"
#include "Classes/Rescue/RescueRoleLayer.h"
#include "Classes/Reward/ItemManager.h"
#include "Classes/util/SoundUtil.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "hosts/web/WebHost.h"

namespace {

engine::Node* findNode(engine::Node* root, const std::string& className)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->getClassName() == className) {
        return root;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = findNode(child, className)) {
            return found;
        }
    }
    return nullptr;
}

// A point of the layout as canvas pixels, y down.
void writePoint(std::ostringstream& out, const engine::Vec2& layoutPoint)
{
    engine::Vec2 pixel = engine::Director::getInstance()->convertToUI(layoutPoint);
    out << "[" << pixel.x << "," << pixel.y << "]";
}

engine::Vec2 centreOf(const engine::Node* node)
{
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

void writeRescue(std::ostringstream& out, engine::Node* scene)
{
    if (auto* house = dynamic_cast<RescueLayer*>(findNode(scene, "RescueLayer"))) {
        out << ",\"bees\":[";
        for (int i = 0; i < RescueLayer::kBeeCount; ++i) {
            out << (i ? "," : "");
            writePoint(out, centreOf(house->getBee(i)));
        }
        out << "]";
    }
    auto* patient = dynamic_cast<RescueRoleLayer*>(findNode(scene, "RescueRoleLayer"));
    if (patient == nullptr || patient->getTool() == nullptr) {
        return;
    }
    // As a finger would: holding the tool's middle so that its working end is over the place.
    TargetRectMoveItem* tool = patient->getTool();
    const engine::Rect& area = tool->getActionRectLocal();
    engine::Vec2 tip = tool->convertToWorldSpace(area.origin) + engine::Vec2(area.size.width, area.size.height) * 0.5f;
    engine::Vec2 grip = centreOf(tool);
    out << ",\"grip\":";
    writePoint(out, grip);
    out << ",\"sores\":[";
    bool first = true;
    for (FadeSprite* mark : patient->getOverlays()) {
        if (mark == nullptr || mark->getParent() == nullptr || mark->getOpacity() == 0) {
            continue;
        }
        out << (first ? "" : ",");
        first = false;
        writePoint(out, centreOf(mark) + (grip - tip));
    }
    out << "]";
}

} // namespace

namespace hosts {

std::string WebProbe::describe()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    std::ostringstream out;
    std::string screen;
    if (scene != nullptr && !scene->getChildren().empty()) {
        screen = scene->getChildren().front()->getClassName();
    }
    out << "{\"screen\":\"" << screen << "\"";
    out << ",\"transition\":" << (director->isInTransition() ? "true" : "false");
    out << ",\"board\":" << (findNode(scene, "GameOverBoard") != nullptr ? "true" : "false");
    out << ",\"dialog\":" << (findNode(scene, "Dialog") != nullptr ? "true" : "false");
    out << ",\"unlocked\":" << (ItemManager::kItemCount - ItemManager::getInstance()->_getUnlockItems().size());
    out << ",\"soundOn\":" << (SoundUtil::getInstance()->isSoundOn() ? "true" : "false");
    out << ",\"paused\":" << (director->isPaused() ? "true" : "false");
    writeRescue(out, scene);
    // The last frame's drawing: draw calls, quads, those drawn unblended and texel for pixel, and
    // the pixels given to be blended (in screens of the canvas).
    if (const engine::Renderer* renderer = director->getRenderer()) {
        const engine::Size frame = director->getFrameSize();
        const double screen = std::max(1.0, static_cast<double>(frame.width) * frame.height);
        out << ",\"drawing\":{\"calls\":" << renderer->getDrawCalls() << ",\"quads\":" << renderer->getQuadCount()
            << ",\"unblended\":" << renderer->getUnblendedQuadCount()
            << ",\"texelExact\":" << renderer->getTexelExactQuadCount()
            << ",\"blendedScreens\":" << renderer->getBlendedPixels() / screen << "}";
    }
    // The frames run so far, and those that drew a new picture on the canvas.
    const WebHost::FrameCounts frames = WebHost::frameCounts();
    out << ",\"frames\":{\"run\":" << frames.run << ",\"drawn\":" << frames.drawn << "}";
    out << "}";
    return out.str();
}

} // namespace hosts

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_probe()
{
    static std::string text;
    text = hosts::WebProbe::describe();
    return text.c_str();
}
