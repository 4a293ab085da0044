/*
 * Moves a sound's samples towards its loudness target and keeps one row of figures per path. The
 * static level works on the caller's samples and touches no shared state; its row reaches the map
 * only through record. The map is shared under the mutex by record, has, table and summary, while
 * load fills it without locking and so has to finish before other threads use the object. The text
 * that table builds is what load reads back, so the column order of the two must change together.
 */
#include "SoundLevels.h"

#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace assetbuild {

namespace {

// Bounds the rounds for an effect; one that has not settled by then keeps the figures of its last
// measurement.
constexpr int kPasses = 8;
constexpr double kCloseEnough = 0.1; // LU

void scale(std::vector<float>& samples, double db)
{
    // Decibels of amplitude, hence the 20: +20 dB multiplies by 10, -6 dB by about 0.5.
    const float factor = float(std::pow(10.0, db / 20));
    for (float& v : samples)
        v *= factor;
}

} // namespace

SoundLevels::Row SoundLevels::level(const std::string& path, std::vector<float>& samples, int sampleRate, bool loops,
                                    double aim)
{
    // With an aim of 0.3 an effect heads for -17.7 LUFS instead of -18.
    const double target = targetOf(loops) + aim;
    Row row;
    row.loops = loops;
    Loudness now = LoudnessMeter::measure(samples, sampleRate);
    if (now.integrated <= -69.9)
        throw BuildError(path + ": too quiet to measure");
    // Limiting takes loudness away with the peaks, so scale, limit and measure again a few times;
    // sample peaks are held a little under the ceiling, as true peaks stand above them.
    double limitDb = kPeakCeiling - 0.7;
    for (int pass = 0; pass < kPasses; ++pass) {
        double gain = target - now.integrated;
        if (std::abs(gain) < kCloseEnough && now.truePeak <= kPeakCeiling)
            break;
        // A loop takes only the gain its peaks leave room for. At -30 LUFS with a true peak of -6
        // dBTP it wants +8 dB, gets +4.5 and ends near -25.5 LUFS.
        if (loops)
            gain = std::min(gain, kPeakCeiling - now.truePeak);
        scale(samples, gain);
        row.gain += gain;
        // Plain gain shifts the true peak by the same number of dB, so the old measurement tells
        // whether limiting is needed: -3 dBTP plus 4 dB gives +1, over the ceiling of -1.5.
        const bool overPeak = now.truePeak + gain > kPeakCeiling;
        if (!loops && overPeak) {
            samples = LoudnessMeter::limit(samples, sampleRate, std::pow(10.0, limitDb / 20));
            row.limited = true;
        }
        now = LoudnessMeter::measure(samples, sampleRate);
        if (loops)
            break;
        // The next round limits lower by the overshoot and a small margin: a true peak of -1.2
        // dBTP is 0.3 over, so a limit of -2.2 dB becomes -2.7.
        if (overPeak && now.truePeak > kPeakCeiling)
            limitDb -= now.truePeak - kPeakCeiling + 0.2;
    }
    row.integrated = now.integrated;
    row.truePeak = now.truePeak;
    return row;
}

void SoundLevels::record(const std::string& path, const Row& row)
{
    std::lock_guard lock(mutex_);
    rows_[path] = row;
}

void SoundLevels::load()
{
    std::string text;
    if (!tryReadFile(file_, text))
        return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path, kind, limited;
        Row row;
        // The header written by table, blank lines and incomplete rows fail here and are skipped;
        // a missing file has already left the rows as they were.
        if (!(fields >> path >> kind >> row.integrated >> row.truePeak >> row.gain >> limited) || path[0] == '#')
            continue;
        row.loops = kind == "loop";
        row.limited = limited == "limited";
        rows_[path] = row;
    }
}

std::string SoundLevels::table(const std::vector<std::string>& paths) const
{
    std::lock_guard lock(mutex_);
    std::string text = "# sound                        kind    LUFS    dBTP    gain dB  peaks\n";
    char line[200];
    for (const auto& path : paths) {
        const auto found = rows_.find(path);
        if (found == rows_.end())
            continue;
        const Row& row = found->second;
        std::snprintf(line, sizeof line, "%-30s %-6s %7.1f %7.1f %8.1f  %s\n", path.c_str(),
                      row.loops ? "loop" : "effect", row.integrated, row.truePeak, row.gain,
                      row.limited ? "limited" : "-");
        text += line;
    }
    return text;
}

std::string SoundLevels::summary(const std::vector<std::string>& paths) const
{
    std::lock_guard lock(mutex_);
    // Index 0 gathers effects and 1 loops; the start values lie far outside real loudness, so the
    // first sound of a kind replaces them.
    double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9}, peak = -1e9;
    int count[2] = {0, 0};
    for (const auto& path : paths) {
        const auto found = rows_.find(path);
        if (found == rows_.end())
            continue;
        const int kind = found->second.loops ? 1 : 0;
        low[kind] = std::min(low[kind], found->second.integrated);
        high[kind] = std::max(high[kind], found->second.integrated);
        peak = std::max(peak, found->second.truePeak);
        ++count[kind];
    }
    char line[300];
    std::snprintf(line, sizeof line,
                  "loudness: %d effects %.1f to %.1f LUFS (target %.0f), %d music and loops %.1f to %.1f LUFS "
                  "(target %.0f), true peaks up to %.1f dBTP",
                  count[0], low[0], high[0], kEffectTarget, count[1], low[1], high[1], kLoopTarget, peak);
    return line;
}

void SoundLevels::save(const std::vector<std::string>& paths) const
{
    // No lock here: table takes the mutex itself, and a std::mutex must not be locked twice by one
    // thread.
    writeFileAtomic(file_, table(paths));
}

} // namespace assetbuild
