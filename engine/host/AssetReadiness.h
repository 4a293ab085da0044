// Whether every asset can be read yet: a host may still be preparing some of them (a browser page
// decodes its pictures in the background while the first screen shows). Screens wait for it.
#pragma once

namespace engine {

class AssetReadiness {
public:
    // true unless the host said it is still preparing.
    static bool isReady();
    // The host's side: preparing from before the launch, ready once everything can be read.
    static void setPreparing(bool preparing);
};

} // namespace engine
