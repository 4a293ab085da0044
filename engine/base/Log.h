// The engine's log: printf-style lines to standard error, also kept in a ring that tests read.
// Every part of the program logs through here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Error };

// One line at debug level, no tag.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line with a level and a tag, as a host bridge logs ("from jni").
void logTagged(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

class LogRing {
public:
    static constexpr size_t kCapacity = 8192;

    // Number of lines written since the process started; a mark for linesSince.
    static size_t mark();
    // Lines written after the given mark that are still in the ring (oldest first).
    static std::vector<std::string> linesSince(size_t mark);
    // True when a line written after the mark contains the text.
    static bool containsSince(size_t mark, const std::string& text);
    // Count of lines after the mark that contain the text.
    static size_t countSince(size_t mark, const std::string& text);
    // Keeps the lines off standard error (the ring still gets them); for noisy soak runs.
    static void setEcho(bool echo);
};

} // namespace engine
