/*
 * Reads whole files, writes them by way of a temporary neighbour, and hashes content.
 * writeFileAtomic takes a name from partPath, fills and closes that file, then passes it to
 * commitPart; a writer with a stream of its own can wrap it in the same two calls. readFile turns
 * the false of tryReadFile into a BuildError.
 */
#include "Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace assetbuild {

bool tryReadFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

std::string readFile(const fs::path& path)
{
    std::string text;
    if (!tryReadFile(path, text))
        throw BuildError("cannot read " + path.string());
    return text;
}

fs::path partPath(const fs::path& path)
{
    std::ostringstream name;
    // The thread's hashed id goes between stem and extension: a/b.png becomes something like
    // a/b.part123.png.
    name << path.stem().string() << ".part" << std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000
         << path.extension().string();
    return path.parent_path() / name.str();
}

void commitPart(const fs::path& part, const fs::path& path)
{
    // The error_code overload does not throw, so a failed rename can be reported as a BuildError.
    std::error_code error;
    fs::rename(part, path, error);
    if (error)
        throw BuildError("cannot write " + path.string() + ": " + error.message());
}

void writeFileAtomic(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    const fs::path part = partPath(path);
    {
        // The stream's scope ends before commitPart, so the file is closed when it is renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw BuildError("cannot write " + part.string());
    }
    commitPart(part, path);
}

Hash& Hash::add(std::string_view bytes)
{
    // Unsigned, because a negative char would be sign-extended and flip the upper bits of the
    // state too.
    for (unsigned char c : bytes) {
        state_ ^= c;
        state_ *= 1099511628211ull;
    }
    // A separator, so that ("ab","c") and ("a","bc") differ.
    return add(static_cast<uint64_t>(bytes.size()));
}

Hash& Hash::add(uint64_t value)
{
    // Lowest byte first by shifting, so the result does not depend on the machine's byte order.
    for (int i = 0; i < 8; ++i) {
        state_ ^= (value >> (8 * i)) & 0xff;
        state_ *= 1099511628211ull;
    }
    return *this;
}

std::string Hash::hex() const
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state_));
    return text;
}

} // namespace assetbuild
