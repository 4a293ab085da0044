// Helpers the asset tests share: the manifest, decoding a sound with FFmpeg, gunzip through zlib.
// They read what the build produced; nothing here makes assets.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace packtest {

// Lines of a manifest-style file (blank lines and # comments skipped); empty when it is missing.
std::vector<std::string> readLines(const std::string& path);
std::string readBytes(const std::string& path);

struct DecodedSound {
    double seconds = 0;
    double peak = 0;
    double rms = 0;
    double first = 0, last = 0; // the first and the last sample (channel 0), for loop joins
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples; // channel 0, every sample
    std::string codec;
    std::string container; // the demuxer that read it: "mp3", "mov,mp4,m4a,3gp,3g2,mj2", ...
};
// Decodes every sample of the file's audio stream; nullopt when it cannot be opened or decoded.
std::optional<DecodedSound> decodeSound(const std::string& path);

std::optional<std::string> base64Decode(const std::string& text);
// Inflates gzip data; nullopt when it is not gzip or is damaged.
std::optional<std::string> gunzip(const std::string& bytes);

} // namespace packtest
