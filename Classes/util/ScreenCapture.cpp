#include "Classes/util/ScreenCapture.h"

#include "Classes/util/AlumnAdapter.h"
#include "Classes/util/DeviceServices.h"
#include "Classes/util/HostServices.h"
#include "Classes/util/Util.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/scene/RenderTexture.h"

#include <cmath>

bool ScreenCapture::saveScreenToAlumn(engine::Node* screen, std::string* photoPath)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Size visible = director->getVisibleSize();
    engine::RefPtr<engine::RenderTexture> texture = engine::RenderTexture::create(
        static_cast<int>(std::lround(visible.width)), static_cast<int>(std::lround(visible.height)));
    if (screen == nullptr || !texture) {
        // Still through the album, so the player hears that no photo was taken.
        engine::log("ScreenCapture::saveScreenToAlumn: %s",
                    screen == nullptr ? "no screen" : "no picture to draw into");
        return AlumnAdapter::saveToAlumn(nullptr, photoPath);
    }

    // The visible window starts at the visible origin of the layout space (above the bottom on
    // a wide screen, right of the left edge on a narrow one); shift the screen so it starts at 0.
    const engine::Vec2 position = screen->getPosition();
    screen->setPosition(position - director->getVisibleOrigin());
    texture->beginWithClear(0.0f, 0.0f, 0.0f, 1.0f);
    texture->drawNode(screen);
    texture->end();
    screen->setPosition(position);

    // Both copies of the photo carry the one name.
    const std::string name = AlumnAdapter::photoName();
    if (!texture->saveToFile(name)) {
        engine::log("ScreenCapture::saveScreenToAlumn: the copy %s was not kept", name.c_str());
    }
    HostServices::device()->offerCaptureCopy(engine::FileUtils::getInstance()->getWritablePath() + name);
    return AlumnAdapter::saveToAlumn(texture->makeImage(), name, photoPath);
}
