/*
 * Turns the paths listed in the manifest into finished asset files, rebuilding only what has
 * changed. run loads the size guide, the earlier state and the family tables, then resolves each
 * path to a job and hashes everything that job depends on, all on one thread. Worker threads then
 * share the job list, skip those whose hash still matches and build the rest. When they have
 * joined, the placeholder list, the contact sheets and the loudness table are written, and the
 * state is saved last. mutex_ guards the summary and the warnings while the workers run.
 */
#include "AssetBuilder.h"

#include "AudioEncoder.h"
#include "ContactSheet.h"
#include "LoudnessMeter.h"
#include "ParticleFile.h"
#include "Picture.h"
#include "SoundRecipe.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

#include <sched.h>

namespace assetbuild {

namespace {

bool endsWith(const std::string& text, const std::string& tail)
{
    // The length is checked first, since the unsigned subtraction would wrap round for a text
    // shorter than the tail. Case matters: ".PNG" does not match ".png".
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string withoutExtension(const std::string& path)
{
    // Cuts only the last extension, so "a.b.png" becomes "a.b". With no dot, rfind gives npos and
    // the whole path is kept.
    return path.substr(0, path.rfind('.'));
}

constexpr const char* kContactSheetKey = "contact-sheet.png";
constexpr const char* kFontSource = "fonts/font.source";
constexpr const char* kArtDirection = "art-direction.md";

// What a sound path sounds like while its recipe is not written: two short beeps, clearly not final.
constexpr const char* kPlaceholderRecipe = "length 0.4\n"
                                           "layer square freq 880 start 0 hold 0.08 gain 0.5\n"
                                           "layer square freq 660 start 0.2 hold 0.08 gain 0.5\n";

// The cores this process may run on (taskset and container limits included).
int usableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // hardware_concurrency may answer 0 when it does not know; with no worker at all, no job would
    // be built.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The running executable's bytes, hashed (empty when they cannot be read).
std::string executableHash()
{
    std::string bytes;
    if (!tryReadFile("/proc/self/exe", bytes))
        return "";
    return Hash().add(bytes).hex();
}

} // namespace

bool isPicture(const std::string& path)
{
    return endsWith(path, ".png") || endsWith(path, ".jpg");
}
bool isSound(const std::string& path)
{
    return endsWith(path, ".mp3") || endsWith(path, ".m4a");
}

// The later members read options_.out, not the parameter that was moved from, so options_ has to
// be declared before them.
AssetBuilder::AssetBuilder(BuildOptions options)
    : options_(std::move(options)), toolHash_(executableHash()), state_(options_.out / kStateFile),
      levels_(options_.out)
{
    // Zero or a negative count means as many threads as there are usable cores.
    if (options_.threads <= 0)
        options_.threads = usableCores();
}

// Takes mutex_ itself, so the workers call it outside their own locked blocks.
void AssetBuilder::warn(const std::string& line)
{
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "assetbuild: warning: %s\n", line.c_str());
}

std::vector<std::string> AssetBuilder::readManifest()
{
    std::istringstream in(readFile(options_.assets / "manifest.txt"));
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(in, line)) {
        // Files with Windows line ends leave a carriage return behind, which would otherwise
        // become part of the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A '#' starts a comment only as the first character of a line; later in the line it
        // belongs to the path.
        if (!line.empty() && line[0] != '#')
            paths.push_back(line);
    }
    return paths;
}

void AssetBuilder::loadFamilies()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(options_.assets))
        if (entry.is_regular_file() && endsWith(entry.path().filename().string(), ".family.tsv"))
            files.push_back(entry.path());
    // Directory order is not fixed. Sorting makes the same table win every time when two of them
    // make the same output.
    std::sort(files.begin(), files.end());
    tables_.reserve(files.size());
    for (const auto& file : files) {
        try {
            tables_.push_back(FamilyTable::load(file, options_.assets));
        } catch (const BuildError& error) {
            // A broken table is noted and the others still load, so one run reports as many errors
            // as it can.
            summary_.errors.push_back(error.what());
        }
    }
    // familyRows_ keeps pointers into tables_, so it is filled only after the last table is in,
    // and tables_ must not grow or be reordered afterwards.
    for (const auto& table : tables_) {
        for (const auto& row : table.rows()) {
            // emplace leaves an existing entry alone, so the first row for an output wins. If rows
            // in a.family.tsv and b.family.tsv both make x.png, the one in b is dropped, and the
            // warning names the one in a.
            const auto [it, fresh] = familyRows_.emplace(row.out, std::make_pair(&table, &row));
            if (!fresh)
                warn(table.name() + ":" + std::to_string(row.line) + ": " + row.out + " is already made by " +
                     it->second.first->name() + ":" + std::to_string(it->second.second->line) +
                     "; this row is ignored");
        }
    }
}

// Finds the source for one output path; the first match wins. An .svg beside the path beats a
// family row, which beats a .recipe, which beats a ready file of the same name, and the shared
// font comes last. It runs before the workers start, so it adds to summary_ without a lock.
AssetBuilder::Job AssetBuilder::resolve(const std::string& path)
{
    Job job;
    job.path = path;
    const fs::path base = options_.assets / withoutExtension(path);

    if (isPicture(path) && tryReadFile(fs::path(base.string() + ".svg"), job.text)) {
        job.kind = Kind::Drawing;
        job.source = "assets/" + withoutExtension(path) + ".svg";
        return job;
    }
    const auto row = familyRows_.find(path);
    if (row != familyRows_.end()) {
        const auto& [table, entry] = row->second;
        job.source = table->name() + ":" + std::to_string(entry->line);
        try {
            job.text = table->expand(*entry);
            job.kind = Kind::Family;
        } catch (const BuildError& error) {
            // The kind is not set to Family here, so a row that cannot be expanded is not built as
            // one; the error is already noted.
            summary_.errors.push_back(error.what());
        }
        return job;
    }
    if (isSound(path) && tryReadFile(fs::path(base.string() + ".recipe"), job.text)) {
        job.kind = Kind::Recipe;
        job.source = "assets/" + withoutExtension(path) + ".recipe";
        return job;
    }
    if (fs::is_regular_file(options_.assets / path)) {
        job.kind = endsWith(path, ".plist") ? Kind::Particle : Kind::Copy;
        job.file = options_.assets / path;
        job.source = "assets/" + path;
        job.text = readFile(job.file);
        return job;
    }
    // Any path under fonts/ without a file of its own gets the font named on the first line of the
    // source file. That name is used as it stands and is not looked up under the assets directory.
    if (path.rfind("fonts/", 0) == 0 && tryReadFile(options_.assets / kFontSource, job.text)) {
        std::string named = job.text.substr(0, job.text.find_first_of("\r\n"));
        job.kind = Kind::Font;
        job.file = named;
        job.source = named;
        return job;
    }
    // Nothing matched, so the job keeps the kind it was created with and has no source.
    return job;
}

// Covers everything that can change the output, so an equal hash means the file need not be made
// again. guide_ must be parsed before this, because placeholder sizes come from it.
void AssetBuilder::hashJob(Job& job) const
{
    Hash hash;
    // The tool's own bytes count too, so a rebuilt tool makes every asset anew. The kind counts so
    // that equal text from another kind of source gives another hash.
    hash.add(kToolVersion).add(toolHash_).add(uint64_t(job.kind)).add(job.path).add(job.text);
    std::string bytes;
    if (job.kind == Kind::Copy || job.kind == Kind::Font) {
        // For a font the text holds only a file name, so the bytes are needed to notice a changed
        // font. An unreadable file is left out here, and build reports it.
        if (tryReadFile(job.file, bytes))
            hash.add(bytes);
    } else if (job.kind == Kind::Particle) {
        hash.add(ParticleFile::dependencies(job.text, job.file.parent_path()));
    } else if (job.kind == Kind::Placeholder && isPicture(job.path)) {
        const PictureSize size = guide_.sizeOf(job.path);
        hash.add(uint64_t(size.width)).add(uint64_t(size.height));
    }
    job.hash = hash.hex();
}

// Also the fallback for a job of another kind that failed, so it goes by the path and not by
// job.kind. Anything but a picture or a sound throws.
void AssetBuilder::buildPlaceholder(const Job& job)
{
    const fs::path out = options_.out / job.path;
    if (isPicture(job.path)) {
        Picture::placeholder(job.path, guide_.sizeOf(job.path)).write(out);
    } else if (isSound(job.path)) {
        const auto samples = SoundRecipe::parse(kPlaceholderRecipe, job.path).synthesise();
        AudioEncoder::encode(samples, SoundRecipe::kSampleRate, out);
    } else {
        throw BuildError(job.path + ": no source, and no placeholder for this kind of file");
    }
}

void AssetBuilder::build(const Job& job)
{
    const fs::path out = options_.out / job.path;
    switch (job.kind) {
    case Kind::Drawing:
    case Kind::Family:
        Picture::fromSvg(job.text, job.source).write(out);
        return;
    case Kind::Recipe: {
        const SoundRecipe recipe = SoundRecipe::parse(job.text, job.source);
        auto samples = recipe.synthesise();
        const int rate = SoundRecipe::kSampleRate;
        SoundLevels::Row row = SoundLevels::level(job.path, samples, rate, recipe.loops());
        // The file is written before it is measured, because the check decodes what the encoder
        // really produced.
        AudioEncoder::encode(samples, rate, out);
        // The encoders take a little loudness away (their low-pass above all); what counts is the file.
        Loudness encoded = LoudnessMeter::measure(AudioEncoder::decode(out), rate);
        // Positive when the file came out too quiet. With a target of -16 and a measured -16.8 the
        // miss is 0.8, and the second levelling is asked to make that up.
        const double miss = SoundLevels::targetOf(recipe.loops()) - encoded.integrated;
        if (std::abs(miss) > SoundLevels::kEncodedTolerance) {
            const SoundLevels::Row again = SoundLevels::level(job.path, samples, rate, recipe.loops(), miss);
            // The second gain comes on top of the first, so the row holds the sum. There is one
            // correction only, and the levels recorded are those of the last encoding.
            row.gain += again.gain;
            row.limited = row.limited || again.limited;
            AudioEncoder::encode(samples, rate, out);
            encoded = LoudnessMeter::measure(AudioEncoder::decode(out), rate);
        }
        row.integrated = encoded.integrated;
        row.truePeak = encoded.truePeak;
        levels_.record(job.path, row);
        return;
    }
    case Kind::Particle:
        writeFileAtomic(out, ParticleFile::build(job.text, job.file.parent_path(), job.source));
        return;
    case Kind::Copy:
    case Kind::Font: {
        std::string bytes;
        if (!tryReadFile(job.file, bytes))
            throw BuildError(job.path + ": cannot read " + job.file.string() +
                             (job.kind == Kind::Font ? " (named by assets/fonts/font.source)" : ""));
        writeFileAtomic(out, bytes);
        return;
    }
    case Kind::Placeholder:
        buildPlaceholder(job);
        return;
    }
}

// The order matters: the guide is read before jobs are hashed, the families before paths are
// resolved, and the state before workers ask what is up to date.
BuildSummary AssetBuilder::run()
{
    // The sources carry their own art direction, so a checkout builds with nothing beside it.
    if (options_.guide.empty() && fs::is_regular_file(options_.assets / kArtDirection))
        options_.guide = options_.assets / kArtDirection;
    std::string guideText;
    if (!options_.guide.empty() && tryReadFile(options_.guide, guideText))
        guide_.parse(guideText);
    else if (!options_.guide.empty())
        warn("no size guide at " + options_.guide.string() + "; placeholders are 128 x 128");

    fs::create_directories(options_.out);
    state_.load();
    levels_.load();
    loadFamilies();

    const std::vector<std::string> paths = readManifest();
    std::map<std::string, bool> inManifest;
    for (const auto& path : paths)
        inManifest[path] = true;
    // A family row alone builds nothing; only the manifest decides what is made, so a forgotten
    // entry is pointed out here.
    for (const auto& [out, row] : familyRows_)
        if (!inManifest.count(out))
            warn(row.first->name() + ":" + std::to_string(row.second->line) + ": " + out +
                 " is not in manifest.txt; not built");

    std::vector<Job> jobs;
    jobs.reserve(paths.size());
    for (const auto& path : paths) {
        jobs.push_back(resolve(path));
        hashJob(jobs.back());
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> anyPicture{false};
    std::atomic<bool> anySound{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < options_.threads; ++t) {
        pool.emplace_back([&] {
            // Each fetch and increment hands an index to exactly one thread. With two threads on
            // jobs 0 and 1, whichever finishes first takes job 2, so slow jobs do not hold up the
            // rest.
            for (size_t i = next++; i < jobs.size(); i = next++) {
                const Job& job = jobs[i];
                if (job.kind == Kind::Placeholder) {
                    std::lock_guard lock(mutex_);
                    // Listed before the check below, so placeholders from earlier runs stay in the
                    // list even when nothing is built.
                    summary_.placeholders.push_back(job.path);
                }
                // A recipe without a row in the loudness table is built again even if its file is
                // current, since the numbers come only from building it.
                const bool measured = job.kind != Kind::Recipe || levels_.has(job.path);
                if (measured && state_.upToDate(job.path, job.hash, options_.out / job.path)) {
                    std::lock_guard lock(mutex_);
                    ++summary_.unchanged;
                    continue;
                }
                try {
                    if (job.kind == Kind::Placeholder && !options_.quiet)
                        warn("no source for " + job.path + "; built a placeholder");
                    build(job);
                    // Recorded only after build has returned, so a job that threw does not get its
                    // new hash stored.
                    state_.record(job.path, job.hash, options_.out / job.path);
                    if (isPicture(job.path))
                        anyPicture = true;
                    if (job.kind == Kind::Recipe)
                        anySound = true;
                    std::lock_guard lock(mutex_);
                    ++summary_.built;
                } catch (const std::exception& error) {
                    {
                        // The inner block lets go of the lock before the placeholder is built, so
                        // the other workers are not held up by it.
                        std::lock_guard lock(mutex_);
                        summary_.errors.push_back(error.what());
                    }
                    // Keep the pack complete for the game; the error still fails the build.
                    try {
                        // This throws for kinds that have no placeholder. That is ignored, as the
                        // first error is already in the summary.
                        buildPlaceholder(job);
                    } catch (const std::exception&) {
                    }
                }
            }
        });
    }
    for (auto& thread : pool)
        thread.join();

    std::map<std::string, bool> kept = inManifest;
    // The contact sheet is not in the manifest, so its record has to be kept by name, or every run
    // would draw the sheets again.
    kept[kContactSheetKey] = true;
    state_.keepOnly(kept);
    // Workers add paths in whatever order they finish; sorting keeps the written list the same
    // from run to run.
    std::sort(summary_.placeholders.begin(), summary_.placeholders.end());
    std::string list;
    for (const auto& path : summary_.placeholders)
        list += path + "\n";
    writeFileAtomic(options_.out / kPlaceholderList, list);
    writeContactSheets(jobs, anyPicture);
    reportLoudness(jobs, anySound);
    // Saved after writeContactSheets, which adds a record of its own.
    state_.save();
    return summary_;
}

void AssetBuilder::reportLoudness(const std::vector<Job>& jobs, bool anySoundBuilt)
{
    std::vector<std::string> sounds;
    for (const auto& job : jobs)
        if (job.kind == Kind::Recipe)
            sounds.push_back(job.path);
    if (sounds.empty())
        return;
    // The table is saved before the quiet check, which silences only the printing. Without any
    // recipe the method has already returned and writes nothing.
    levels_.save(sounds);
    if (options_.quiet)
        return;
    if (anySoundBuilt)
        std::printf("%s", levels_.table(sounds).c_str());
    std::printf("assetbuild: %s (table: %s)\n", levels_.summary(sounds).c_str(),
                (options_.out / SoundLevels::kTableFile).c_str());
}

void AssetBuilder::writeContactSheets(const std::vector<Job>& jobs, bool anyPictureBuilt)
{
    std::vector<std::string> pictures;
    Hash hash;
    hash.add(kToolVersion).add(toolHash_);
    for (const auto& job : jobs) {
        if (!isPicture(job.path))
            continue;
        pictures.push_back(job.path);
        // Path and hash of every picture go in, in manifest order, so adding, removing or moving
        // one gives new sheets even when no picture was built.
        hash.add(job.path).add(job.hash);
    }
    const std::string key = kContactSheetKey;
    if (!anyPictureBuilt && state_.upToDate(key, hash.hex(), options_.out / key))
        return;
    const auto written = ContactSheet::write(options_.out, pictures, options_.threads);
    // Sheets left over from a run that needed more of them.
    for (size_t n = written.size() + 1;; ++n) {
        const fs::path stale = options_.out / ("contact-sheet-" + std::to_string(n) + ".png");
        if (!fs::remove(stale))
            break;
    }
    state_.record(key, hash.hex(), options_.out / key);
}

} // namespace assetbuild
