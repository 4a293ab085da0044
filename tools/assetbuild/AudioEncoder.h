// Encodes mono float samples to a sound file with FFmpeg: MP3 (LAME, 128 kbps) for .mp3,
// AAC in an MP4 container for .m4a, chosen by the path's extension.
#pragma once

#include "Files.h"

#include <vector>

namespace assetbuild {

class AudioEncoder {
public:
    static constexpr int kBitRate = 128000;

    // Writes the file atomically; throws BuildError when the encoder fails.
    static void encode(const std::vector<float>& samples, int sampleRate, const fs::path& path);
    // Reads a written file back as a player decodes it (the first channel, at the file's rate),
    // so the build can measure what it made; throws BuildError when it cannot.
    static std::vector<float> decode(const fs::path& path);
};

} // namespace assetbuild
