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
        PictureSize leading;
        bool anyName = false;
        std::string::size_type leadingSize = std::string::npos;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), token); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            if (m[1].matched) {
                anyName = true;
                for (auto& name : expandName(m[1].str(), "." + m[2].str()))
                    pending.push_back(name.find('/') != std::string::npos && name.find(dir) == 0 ? name : dir + name);
                continue;
            }
            const PictureSize size{std::stoi(m[3]), std::stoi(m[4])};
            if (!anyName && leadingSize == std::string::npos) {
                leadingSize = size_t(m.position(0) + m.length(0));
                leading = size;
            }
            for (const auto& name : pending)
                sizes_.emplace(name, size);
            pending.clear();
        }
        // "Flowers ~70 x 90: meigui_1..4 roses (red), baihe lily": a size first, then bare names.
        if (leadingSize != std::string::npos && !anyName) {
            static const std::regex bare(R"(\b([a-z]+(?:_\d+(?:\.\.\d+|(?:/\d+)+)?)?)\b)");
            const std::string rest = line.substr(leadingSize);
            for (auto it = std::sregex_iterator(rest.begin(), rest.end(), bare); it != std::sregex_iterator(); ++it)
                for (auto& name : expandName((*it)[1].str(), ".png"))
                    sizes_.emplace(dir + name, leading);
        }
    }
}

PictureSize SizeGuide::sizeOf(const std::string& path) const
{
    const auto found = sizes_.find(path);
    if (found != sizes_.end())
        return found->second;
    // "Each icon/N.png is piece N drawn on a round tile, ~110 x 110."
    if (path.find("/icon/") != std::string::npos)
        return {110, 110};
    return {};
}

} // namespace assetbuild
