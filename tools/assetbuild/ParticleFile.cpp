/*
 * Replaces the `@file` texture reference of a plist with the rendered drawing. findTexture locates
 * the reference by plain text search, not by parsing XML, and both build and dependencies start
 * from it. build then goes from SVG to PNG, gzip and base64 and splices the result in, while
 * dependencies only returns the drawing's text. A plist without such a reference leaves build
 * unchanged.
 */
#include "ParticleFile.h"

#include "Picture.h"

#include <zlib.h>

namespace assetbuild {

namespace {

constexpr const char* kTextureKey = "<key>textureImageData</key>";

// The `@file` named as the texture, with the span of the <string> element that holds it.
struct TextureRef {
    std::string file;
    size_t begin = 0, end = 0;
};

// Fills `ref` only on success. A missing key, a missing string element or a value that does not
// start with @ gives false, so a texture that is already embedded is left alone.
bool findTexture(const std::string& plist, TextureRef& ref)
{
    const auto key = plist.find(kTextureKey);
    if (key == std::string::npos)
        return false;
    const auto open = plist.find("<string>", key);
    // If `open` was not found, this search starts at npos and fails as well.
    const auto close = plist.find("</string>", open);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    // 8 is the length of "<string>". For <string>@a.svg</string> the file is a.svg, and the span
    // covers "@a.svg" without the tags, so the replacement keeps the element.
    const std::string value = plist.substr(open + 8, close - open - 8);
    if (value.empty() || value[0] != '@')
        return false;
    ref.file = value.substr(1);
    ref.begin = open + 8;
    ref.end = close;
    return true;
}

} // namespace

std::string ParticleFile::dependencies(const std::string& plist, const fs::path& folder)
{
    TextureRef ref;
    std::string text;
    // An unreadable drawing yields empty text here; build is the one that reports it.
    if (findTexture(plist, ref))
        tryReadFile(folder / ref.file, text);
    return text;
}

std::string ParticleFile::build(const std::string& plist, const fs::path& folder, const std::string& name)
{
    TextureRef ref;
    if (!findTexture(plist, ref))
        return plist;
    std::string svg;
    if (!tryReadFile(folder / ref.file, svg))
        throw BuildError(name + ": texture drawing \"" + ref.file + "\" not found");
    const std::string data = base64(gzip(Picture::fromSvg(svg, ref.file).pngBytes()));
    return plist.substr(0, ref.begin) + data + plist.substr(ref.end);
}

std::string ParticleFile::gzip(const std::string& bytes)
{
    z_stream stream{};
    // 15 + 16: a gzip header and trailer rather than a bare zlib stream.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw BuildError("zlib cannot start");
    // Sized from zlib's upper bound so that a single deflate call with Z_FINISH can complete; any
    // result but Z_STREAM_END counts as failure.
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw BuildError("zlib cannot compress the texture");
    return out;
}

std::string ParticleFile::base64(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = uint8_t(bytes[i]);
        const uint32_t b = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
        const uint32_t c = i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0;
        // Three bytes make 24 bits, read as four 6-bit digits. Missing bytes count as zero and
        // their digits become '=': the single byte "M" (77) gives "TQ==".
        const uint32_t triple = (a << 16) | (b << 8) | c;
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

} // namespace assetbuild
