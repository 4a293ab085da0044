/*
 * Formats each line once, echoes it to standard error if echo is on, and appends it to a bounded
 * ring. The running total of lines written minus the lines still held is the number dropped, which
 * is how a mark taken earlier is turned into a position in the ring. The searches are built on
 * linesSince.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace engine {
namespace {

struct Ring {
    std::deque<std::string> lines;
    size_t written = 0;
    bool echo = true;
};

Ring& ring()
{
    // Never deleted, so destructors of static objects can still log while the process exits.
    static Ring* instance = new Ring();
    return *instance;
}

const char* levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "D";
    case LogLevel::Info:
        return "I";
    case LogLevel::Error:
        return "E";
    }
    return "?";
}

void writeLine(LogLevel level, const char* tag, const char* format, va_list args)
{
    char buffer[4096];
    // Longer text is cut to 4095 characters plus the terminator, in the echo and the ring alike.
    vsnprintf(buffer, sizeof(buffer), format, args);
    Ring& r = ring();
    if (r.echo) {
        fprintf(stderr, "%s/%s: %s\n", levelName(level), tag, buffer);
    }
    r.lines.emplace_back(buffer);
    ++r.written;
    if (r.lines.size() > LogRing::kCapacity) {
        r.lines.pop_front();
    }
}

} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(LogLevel::Debug, "mellivo", format, args);
    va_end(args);
}

void logTagged(LogLevel level, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(level, tag != nullptr ? tag : "mellivo", format, args);
    va_end(args);
}

size_t LogRing::mark()
{
    return ring().written;
}

std::vector<std::string> LogRing::linesSince(size_t mark)
{
    Ring& r = ring();
    size_t firstKept = r.written - r.lines.size();
    // With 10000 lines written and 8192 held, firstKept is 1808: mark 2000 starts at index 192,
    // and mark 1000 starts at 0 because its earliest lines are gone.
    size_t start = mark > firstKept ? mark - firstKept : 0;
    std::vector<std::string> out;
    for (size_t i = start; i < r.lines.size(); ++i) {
        out.push_back(r.lines[i]);
    }
    return out;
}

bool LogRing::containsSince(size_t mark, const std::string& text)
{
    return countSince(mark, text) > 0;
}

size_t LogRing::countSince(size_t mark, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : linesSince(mark)) {
        // A line counts once, however often the text occurs in it.
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

void LogRing::setEcho(bool echo)
{
    ring().echo = echo;
}

} // namespace engine
