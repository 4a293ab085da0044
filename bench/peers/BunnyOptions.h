// The bunnymark's command line, one parser for our program and the peers, so that every program
// takes the same options the same way: --sprites N,N,... --frames N --size WxH --no-search
// (and --window where the program can draw either offscreen or into a window).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bunnyscene {

struct Options {
    int width = 1024;
    int height = 768;
    std::vector<int> counts{500, 1000, 2000, 5000};
    int frames = 240;
    bool search = true;
    bool window = false; // only where the program was given a choice
};

// "N,N,..." of counts from 1 to a million; false on anything else.
inline bool parseCounts(const char* text, std::vector<int>& counts)
{
    counts.clear();
    std::string list(text);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || value <= 0 || value > 1000000) {
            return false;
        }
        counts.push_back(static_cast<int>(value));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return !counts.empty();
}

// Fills `options` from the arguments; false (with the usage printed) on anything it does not know.
inline bool parseOptions(int argc, char** argv, Options& options, bool windowChoice = false)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--sprites" && hasValue) {
            ok = parseCounts(argv[++i], options.counts);
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
            ok = options.frames >= 10;
        } else if (arg == "--size" && hasValue) {
            ok = std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) == 2 && options.width > 0 &&
                 options.height > 0;
        } else if (arg == "--no-search") {
            options.search = false;
        } else if (arg == "--window" && windowChoice) {
            options.window = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: %s [--sprites N,N,...] [--frames N] [--size WxH] [--no-search]%s\n", argv[0],
                         windowChoice ? " [--window]" : "");
            return false;
        }
    }
    return true;
}

} // namespace bunnyscene
