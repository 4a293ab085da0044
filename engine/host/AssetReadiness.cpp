/*
 * Keeps one process-wide flag, false at the start, so assets count as ready unless a host sets it;
 * only real changes are logged.
 */
#include "engine/host/AssetReadiness.h"

#include "engine/base/Log.h"

namespace engine {
namespace {

bool s_preparing = false;

} // namespace

bool AssetReadiness::isReady()
{
    return !s_preparing;
}

void AssetReadiness::setPreparing(bool preparing)
{
    if (preparing == s_preparing) {
        return;
    }
    s_preparing = preparing;
    log(preparing ? "AssetReadiness: the host is still preparing assets" : "AssetReadiness: every asset is ready");
}

} // namespace engine
