// What the fuzzers and the corpus replay feed damaged files through: the particle definition
// loader, the picture decoder and the store opening a damaged database. Each entry takes one
// file's bytes, must never crash, and returns false only when a promise was broken (a store that
// does not work after a damaged open), which the callers turn into a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzEntries {
public:
    // A scratch folder of the process's own for the files the entries write; made on first use.
    static const std::string& scratchDirectory();

    // Loads the bytes as a particle definition and, when it loads, lets it emit for a while.
    static bool particlePlist(const uint8_t* data, size_t size);
    // Decodes the bytes as a picture (PNG, JPEG or whatever the decoder makes of them).
    static bool picture(const uint8_t* data, size_t size);
    // Opens the bytes as the store's database file; whatever it held, the store must then read,
    // write and flush.
    static bool damagedStore(const uint8_t* data, size_t size);
};

} // namespace fuzz
