// The game in a browser page: the files are in place (the asset pack, the store synced from
// IndexedDB) before the page calls main; the photos go to the user through the page.
#include <emscripten.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "Classes/Scene/GameApplication.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/UserDefault.h"
#include "hosts/web/WebHost.h"
#include "hosts/web/WebServices.h"

namespace {

EM_JS(void, jsStoreCommitted, (), { Module.mellivoPage.storeCommitted(); });

struct RedrawOption {
    std::string_view argument;
    hosts::WebHost::Redraw redraw;
};

constexpr RedrawOption kRedrawOptions[] = {
    {"--redraw=changed", hosts::WebHost::Redraw::Changed},
    {"--redraw=whole", hosts::WebHost::Redraw::Whole},
    {"--redraw=kept", hosts::WebHost::Redraw::Kept},
};

// The page passes on its address's redraw=... (whole and kept are for measuring).
hosts::WebHost::Redraw redrawFrom(int argc, char** argv)
{
    hosts::WebHost::Redraw redraw = hosts::WebHost::Redraw::Changed;
    for (int i = 1; i < argc; ++i) {
        const auto known = std::find_if(std::begin(kRedrawOptions), std::end(kRedrawOptions),
                                        [&](const RedrawOption& option) { return option.argument == argv[i]; });
        if (known == std::end(kRedrawOptions)) {
            engine::log("main: %s is not known (redraw=changed, whole or kept); ignored", argv[i]);
            continue;
        }
        redraw = known->redraw;
    }
    return redraw;
}

} // namespace

int main(int argc, char** argv)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot("/assets");
    files->setWritablePath("/data/");
    engine::UserDefault::setCommitListener(jsStoreCommitted);
    hosts::WebServices::install();
    GameApplication::installAsHostApplication();
    if (!hosts::WebHost::start(redrawFrom(argc, argv))) {
        return 1;
    }
    return 0;
}
