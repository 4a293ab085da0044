/*
 * Extracts picture sizes from a text guide and looks them up by path. parse goes line by line:
 * headings set the current folder, and on other lines names are paired with the size that follows
 * them. Results gather in sizes_, so parse has to run before sizeOf can find anything.
 */
#include "SizeGuide.h"

#include <regex>
#include <sstream>
#include <vector>

namespace assetbuild {

namespace {

// "mifeng_1/2/3.png" -> mifeng_1, mifeng_2, mifeng_3; "fangzi_1..4.png" -> fangzi_1 .. fangzi_4;
// "chibang/1..15.png" -> chibang/1 .. chibang/15.
std::vector<std::string> expandName(const std::string& stem, const std::string& ext)
{
    // The prefix is lazy so that the number keeps all its digits: in "a/10..15" a greedy one would
    // take the 1 and start at 0.
    static const std::regex range(R"(^(.*?)(\d+)\.\.(\d+)$)");
    static const std::regex alternatives(R"(^(.*?_)(\d+(?:/\d+)+)$)");
    std::smatch m;
    std::vector<std::string> names;
    if (std::regex_match(stem, m, range)) {
        for (int i = std::stoi(m[2]); i <= std::stoi(m[3]); ++i)
            names.push_back(m[1].str() + std::to_string(i) + ext);
        return names;
    }
    if (std::regex_match(stem, m, alternatives)) {
        std::istringstream numbers(m[2].str());
        std::string n;
        while (std::getline(numbers, n, '/'))
            names.push_back(m[1].str() + n + ext);
        return names;
    }
    names.push_back(stem + ext);
    return names;
}

} // namespace

void SizeGuide::parse(const std::string& text)
{
    // A heading such as "## Birds (niao/)" sets the folder to "niao/"; a heading without one
    // clears it below.
    static const std::regex folder(R"(^#+ .*\((\w+)/\))");
    static const std::regex token(R"(([A-Za-z][\w/.]*?)\.(png|jpg)\b|(\d+) x (\d+))");
    std::istringstream in(text);
    std::string line, dir;
    while (std::getline(in, line)) {
        std::smatch heading;
        if (std::regex_search(line, heading, folder)) {
            dir = heading[1].str() + "/";
            continue;
        }
        if (line.rfind("#", 0) == 0)
            dir.clear();
        // Names wait for the next size on the line; a size applies to every name before it.
        std::vector<std::string> pending;
        // From "a.png, b.png 64 x 32, c.png 10 x 10" both a and b get 64 x 32. Names with no size
        // after them on the line are dropped.
        for (auto it = std::sregex_iterator(line.begin(), line.end(), token); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            if (m[1].matched) {
                // A name that already begins with the folder is kept, so it is not prefixed twice.
                for (auto& name : expandName(m[1].str(), "." + m[2].str()))
                    pending.push_back(name.find('/') != std::string::npos && name.find(dir) == 0 ? name : dir + name);
                continue;
            }
            const PictureSize size{std::stoi(m[3]), std::stoi(m[4])};
            for (const auto& name : pending)
                sizes_.emplace(name, size);
            pending.clear();
        }
    }
}

PictureSize SizeGuide::sizeOf(const std::string& path) const
{
    // A size stated in the guide takes precedence over the icon rule.
    const auto found = sizes_.find(path);
    if (found != sizes_.end())
        return found->second;
    // "Each icon/N.png is piece N drawn on a round tile, ~110 x 110."
    if (path.find("/icon/") != std::string::npos)
        return {110, 110};
    return {};
}

} // namespace assetbuild
