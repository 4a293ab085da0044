// Brings every sound of the pack to one loudness (effects) or a few LU under it (music and loops),
// true peaks under the ceiling, and keeps the table of the measured figures in the pack folder.
#pragma once

#include "Files.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace assetbuild {

class SoundLevels {
public:
    static constexpr double kEffectTarget = -18.0; // LUFS
    static constexpr double kLoopTarget = -22.0;   // LUFS: music and loops sit under the effects
    // dBTP before encoding; the encoders' overshoot must still leave the file under -1 dBTP.
    static constexpr double kPeakCeiling = -1.5;
    static constexpr const char* kTableFile = "loudness.txt";
    // How far an encoded file may land from its target before it is levelled and encoded again.
    static constexpr double kEncodedTolerance = 0.2; // LU

    explicit SoundLevels(fs::path folder) : file_(folder / kTableFile) {}

    struct Row {
        bool loops = false;
        double integrated = 0; // LUFS after levelling
        double truePeak = 0;   // dBTP after levelling
        double gain = 0;       // dB applied
        bool limited = false;  // peaks were held down to reach the target
    };
    static double targetOf(bool loops) { return loops ? kLoopTarget : kEffectTarget; }

    // Scales the samples to their target (moved by `aim` LU), limiting peaks where they stand in
    // the way (a loop is only scaled: a limiter's look-ahead would not see across its join).
    static Row level(const std::string& path, std::vector<float>& samples, int sampleRate, bool loops, double aim = 0);
    // Keeps the row of a sound for the table.
    void record(const std::string& path, const Row& row);

    // The table of the last run, so an unchanged sound keeps its row.
    void load();
    bool has(const std::string& path) const
    {
        std::lock_guard lock(mutex_);
        return rows_.count(path) != 0;
    }
    // Writes the rows of the given paths only.
    void save(const std::vector<std::string>& paths) const;
    std::string table(const std::vector<std::string>& paths) const;
    // One line: the spread of each kind and the highest peak.
    std::string summary(const std::vector<std::string>& paths) const;

private:
    fs::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, Row> rows_;
};

} // namespace assetbuild
