// A particle definition (XML plist). The source may name its texture as `@file.svg` in the
// textureImageData string; the tool rasterises it and embeds it as base64 of a gzip-compressed PNG.
#pragma once

#include "Files.h"

#include <string>

namespace assetbuild {

class ParticleFile {
public:
    // The plist text with its texture embedded; `folder` resolves `@file`; throws BuildError.
    static std::string build(const std::string& plist, const fs::path& folder, const std::string& name);
    // The other files a plist reads (its texture drawing), for the change hash.
    static std::string dependencies(const std::string& plist, const fs::path& folder);

    static std::string gzip(const std::string& bytes);
    static std::string base64(const std::string& bytes);
};

} // namespace assetbuild
