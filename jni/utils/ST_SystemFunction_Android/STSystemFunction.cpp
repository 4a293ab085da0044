#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDirectories.h"
#include "engine/core/Application.h"
#include "jni/utils/ST_SystemFunction_Android/SystemFunctionManager.h"

namespace {

bool onAndroid()
{
    return engine::Application::getTargetPlatform() == engine::Platform::Android;
}

// On a desktop the pictures folder may not exist yet on a fresh account.
std::string desktopPictures()
{
    std::string pictures = engine::UserDirectories::picturesDirectory();
    if (pictures.empty()) {
        engine::log("STSystemFunction::getSdCardPath: no home folder, no pictures folder");
        return "";
    }
    if (!engine::FileUtils::getInstance()->createDirectories(pictures)) {
        engine::log("STSystemFunction::getSdCardPath: cannot create %s", pictures.c_str());
    }
    return pictures;
}

} // namespace

std::string STSystemFunction::getSdCardPath()
{
    const std::string& chosen = engine::FileUtils::getInstance()->getExternalStoragePath();
    if (!chosen.empty()) {
        return chosen;
    }
    if (onAndroid()) {
        return SystemFunctionManager::getInstance()->getSdCardPath();
    }
    return desktopPictures();
}

namespace {
STSystemFunction::GalleryHandler galleryHandler = nullptr;
} // namespace

void STSystemFunction::setGalleryHandler(GalleryHandler handler)
{
    galleryHandler = handler;
}

void STSystemFunction::refreshDCIM(const std::string& path)
{
    if (galleryHandler != nullptr) {
        galleryHandler(path);
        return;
    }
    if (onAndroid()) {
        SystemFunctionManager::getInstance()->refreshDCIM(path);
        return;
    }
    engine::log("STSystemFunction::refreshDCIM: no gallery on this host, %s stays where it is", path.c_str());
}

void STSystemFunction::makeToast(const std::string& message) {}

void STSystemFunction::goToPrivacy() {}

void STSystemFunction::saveImage(const std::string& path, engine::Ref* target,
                                 const std::function<void(bool)>& handler)
{
}
