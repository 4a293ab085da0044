// Encodes a sine tone into a real compressed sound file with FFmpeg's encoders (MP3, or AAC in
// an M4A container), so the decoder is tested on the formats the game ships.
#pragma once

#include <string>

namespace soundfixtures {

// Writes the file; false (with `error` set) when an encoder or muxer is missing or fails.
bool encodeTone(const std::string& path, const std::string& container, int rate, double seconds, std::string& error);

} // namespace soundfixtures
