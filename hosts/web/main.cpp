// The game in a browser page: the files are in place (the asset pack, the store synced from
// IndexedDB) before the page calls main; the photos go to the user through the page.
#include <emscripten.h>

#include <string>

#include "Classes/Scene/GameApplication.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"
#include "hosts/web/WebHost.h"
#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"

namespace {

EM_JS(void, jsStoreCommitted, (), { Module.mellivoPage.storeCommitted(); });
EM_JS(void, jsDeliverPhoto, (const char* path), { Module.mellivoPage.deliverPhoto(UTF8ToString(path)); });

void deliverPhoto(const std::string& path)
{
    jsDeliverPhoto(path.c_str());
}

} // namespace

int main()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot("/assets");
    files->setWritablePath("/data/");
    files->setExternalStoragePath("/photos");
    engine::UserDefault::setCommitListener(jsStoreCommitted);
    STSystemFunction::setGalleryHandler(deliverPhoto);
    GameApplication::installAsHostApplication();
    if (!hosts::WebHost::start()) {
        return 1;
    }
    return 0;
}
