/*
 * Logs one line when the clicked node carries the camera tag and ignores other clicks.
 */
#include "Classes/Scene/CameraShareDelegate.h"

#include "Classes/Scene/ButtonsLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

void CameraShareDelegate::onButtonClicked(engine::Node* node)
{
    if (node != nullptr && node->getTag() == ButtonsLayer::kCameraTag) {
        engine::log("share......");
    }
}
