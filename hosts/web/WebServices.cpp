#include "hosts/web/WebServices.h"

#include <emscripten.h>

#include "Classes/util/HostServices.h"

namespace {

EM_JS(void, jsDeliverPhoto, (const char* path), { Module.mellivoPage.deliverPhoto(UTF8ToString(path)); });

} // namespace

namespace hosts {

void WebServices::install()
{
    static WebServices services;
    HostServices::installDeviceServices(&services);
}

std::string WebServices::storagePath()
{
    return "/photos";
}

void WebServices::refreshGallery(const std::string& path)
{
    jsDeliverPhoto(path.c_str());
}

} // namespace hosts
