// assetbuild --assets DIR --out DIR [--guide FILE] [--jobs N] [--quiet]
// The size guide defaults to DIR/art-direction.md.
// Builds the asset pack; exits 1 on a source error (a broken family table, a bad recipe).
#include "AssetBuilder.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace assetbuild;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: assetbuild --assets DIR --out DIR [--guide FILE] [--jobs N] [--quiet]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    BuildOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--assets" && hasValue)
            options.assets = argv[++i];
        else if (arg == "--out" && hasValue)
            options.out = argv[++i];
        else if (arg == "--guide" && hasValue)
            options.guide = argv[++i];
        else if (arg == "--jobs" && hasValue)
            options.threads = std::atoi(argv[++i]);
        else if (arg == "--quiet")
            options.quiet = true;
        else
            return usage();
    }
    if (options.assets.empty() || options.out.empty())
        return usage();

    const auto start = std::chrono::steady_clock::now();
    BuildSummary summary;
    try {
        summary = AssetBuilder(options).run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "assetbuild: error: %s\n", error.what());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const auto& error : summary.errors)
        std::fprintf(stderr, "assetbuild: error: %s\n", error.c_str());
    std::printf("assetbuild: %d built, %d unchanged, %zu placeholders, %zu errors (%.1f s)\n", summary.built,
                summary.unchanged, summary.placeholders.size(), summary.errors.size(), seconds);
    if (!summary.placeholders.empty() && !options.quiet) {
        std::printf("assetbuild: placeholders:");
        for (const auto& path : summary.placeholders)
            std::printf(" %s", path.c_str());
        std::printf("\n");
    }
    // The font libraries keep caches for the whole process; hand them back so that a leak check
    // sees only real leaks.
    cairo_debug_reset_static_data();
    FcFini();
    return summary.errors.empty() ? 0 : 1;
}
