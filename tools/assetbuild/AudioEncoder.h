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
};

} // namespace assetbuild
