// Builds the pack: resolves every manifest path to its source (drawing, family row, sound recipe,
// copy, font), rebuilds on all cores what changed since the last run, writes the contact sheets.
#pragma once

#include "BuildState.h"
#include "FamilyTable.h"
#include "SizeGuide.h"
#include "SoundLevels.h"

#include <map>
#include <string>
#include <vector>

namespace assetbuild {

struct BuildOptions {
    fs::path assets; // the source folder (holds manifest.txt)
    fs::path out;    // the pack folder
    fs::path guide;  // art direction for placeholder sizes; default: assets/art-direction.md
    int threads = 0; // 0 = every core
    bool quiet = false;
};

struct BuildSummary {
    int built = 0;
    int unchanged = 0;
    std::vector<std::string> placeholders;
    std::vector<std::string> errors;
};

class AssetBuilder {
public:
    // Part of every output's hash, with the hash of the tool's executable.
    static constexpr const char* kToolVersion = "assetbuild 4";
    static constexpr const char* kStateFile = ".assetbuild-state";
    static constexpr const char* kPlaceholderList = ".placeholders";

    explicit AssetBuilder(BuildOptions options);
    BuildSummary run();

    enum class Kind { Drawing, Family, Recipe, Particle, Copy, Font, Placeholder };
    struct Job {
        std::string path;
        Kind kind = Kind::Placeholder;
        std::string source; // where it comes from, for messages
        std::string text;   // drawing (expanded), recipe or plist text
        fs::path file;      // the file a copy or the font comes from
        std::string hash;
    };

private:
    std::vector<std::string> readManifest();
    void loadFamilies();
    Job resolve(const std::string& path);
    void hashJob(Job& job) const;
    void build(const Job& job);
    void buildPlaceholder(const Job& job);
    void writeContactSheets(const std::vector<Job>& jobs, bool anyPictureBuilt);
    void reportLoudness(const std::vector<Job>& jobs, bool anySoundBuilt);
    void warn(const std::string& line);

    BuildOptions options_;
    // The tool's own executable, hashed: a rebuilt tool may make every output differently.
    std::string toolHash_;
    SizeGuide guide_;
    BuildState state_;
    SoundLevels levels_;
    std::vector<FamilyTable> tables_;
    std::map<std::string, std::pair<const FamilyTable*, const FamilyTable::Row*>> familyRows_;
    std::mutex mutex_;
    BuildSummary summary_;
};

bool isPicture(const std::string& path);
bool isSound(const std::string& path);

} // namespace assetbuild
