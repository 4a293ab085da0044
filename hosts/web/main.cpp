// The game in a browser page: the files are in place (the asset pack, the store synced from
// IndexedDB) before the page calls main; the photos go to the user through the page.
#include <emscripten.h>

#include "Classes/Scene/GameApplication.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"
#include "hosts/web/WebHost.h"
#include "hosts/web/WebServices.h"

namespace {

EM_JS(void, jsStoreCommitted, (), { Module.mellivoPage.storeCommitted(); });

} // namespace

int main()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot("/assets");
    files->setWritablePath("/data/");
    engine::UserDefault::setCommitListener(jsStoreCommitted);
    hosts::WebServices::install();
    GameApplication::installAsHostApplication();
    if (!hosts::WebHost::start()) {
        return 1;
    }
    return 0;
}
