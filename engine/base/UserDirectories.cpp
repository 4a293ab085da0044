/*
 * Finds the pictures folder by trying the environment, then the user-dirs.dirs file, then a
 * default under the home folder. The file's text goes from readFile to parseUserDirsEntry, which
 * trims, unquotes and expands each matching line. Failure travels as an empty string, so each step
 * falls through to the next on a simple test.
 */
#include "engine/base/UserDirectories.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string trimmed(const std::string& s)
{
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string withoutTrailingSlashes(std::string path)
{
    // Stopping at one character keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The shell-quoted value: "$HOME/Pictures" or "/abs/path", with \" \\ \$ \` escapes.
bool unquote(const std::string& raw, std::string& out)
{
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
        return false;
    }
    out.clear();
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        char c = raw[i];
        // A backslash makes the next character literal. The bound keeps the closing quote from
        // being taken as that character, so a backslash right before it is kept as it is.
        if (c == '\\' && i + 2 < raw.size()) {
            c = raw[++i];
        } else if (c == '"') {
            return false;
        }
        out.push_back(c);
    }
    return true;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        return "";
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string UserDirectories::parseUserDirsEntry(const std::string& text, const std::string& key,
                                                const std::string& home)
{
    std::istringstream lines(text);
    std::string line;
    std::string found;
    // The last assignment wins, as when the file is sourced by a shell.
    while (std::getline(lines, line)) {
        line = trimmed(line);
        // Including the "=" in the comparison keeps a longer key with the same beginning from
        // matching.
        if (line.empty() || line[0] == '#' || line.compare(0, key.size() + 1, key + "=") != 0) {
            continue;
        }
        std::string value;
        // A malformed line is skipped without clearing found, so an earlier good assignment
        // stands.
        if (!unquote(trimmed(line.substr(key.size() + 1)), value)) {
            continue;
        }
        // The slash is part of the test, so "$HOMER/x" is not expanded and is then dropped as not
        // absolute.
        if (value == "$HOME" || value.compare(0, 6, "$HOME/") == 0) {
            if (home.empty()) {
                continue;
            }
            // Dropping five characters removes "$HOME" and keeps the slash: "$HOME/Pics" with home
            // "/home/u" becomes "/home/u/Pics".
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;
    }
    // Slashes are stripped on both sides so that "$HOME/" is also recognised as the home folder.
    if (found.empty() || withoutTrailingSlashes(found) == withoutTrailingSlashes(home)) {
        return "";
    }
    return withoutTrailingSlashes(found);
}

std::string UserDirectories::picturesDirectory()
{
    std::string fromEnvironment = environment("XDG_PICTURES_DIR");
    if (!fromEnvironment.empty() && fromEnvironment[0] == '/') {
        return withoutTrailingSlashes(fromEnvironment);
    }
    std::string home = environment("HOME");
    std::string configHome = environment("XDG_CONFIG_HOME");
    // A relative setting is ignored just like an empty one.
    if (configHome.empty() || configHome[0] != '/') {
        configHome = home.empty() ? "" : home + "/.config";
    }
    if (!configHome.empty()) {
        std::string configured = parseUserDirsEntry(readFile(configHome + "/user-dirs.dirs"), "XDG_PICTURES_DIR", home);
        if (!configured.empty()) {
            return configured;
        }
    }
    return home.empty() ? "" : withoutTrailingSlashes(home) + "/Pictures";
}

} // namespace engine
