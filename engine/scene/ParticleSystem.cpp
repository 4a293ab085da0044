/*
 * Turns a particle definition, or a ready Config, into textured quads that are born, moved and
 * drawn each frame. The file-based init fills a Config from the key tables, passes it to the
 * Config-based init and only then looks for a picture. While the node is on stage, update emits,
 * ages and compacts the particle list, and draw reads it. Each particle keeps its birth origin
 * apart from its offset; the position type decides in which space that origin is stored, and draw
 * has to undo the same choice. Browser builds put another parser and inflater behind the same
 * helper functions.
 */
#include "engine/scene/ParticleSystem.h"

#ifdef __EMSCRIPTEN__
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/web/BrowserCodecs.h"
#include "third_party/lodepng/lodepng.h"
#else
#include <plist/plist.h>
#include <zlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

using Config = ParticleSystem::Config;

// The member pointer lets one loop in init fill the fields, so a new numeric key needs only a new
// table row. The fields must be floats, even where the value is a count or an enum.
struct NumberKey {
    const char* key;
    float Config::*field;
};

// The numeric keys of a definition file and where each one goes.
constexpr NumberKey kNumberKeys[] = {
    {"duration", &Config::duration},
    {"maxParticles", &Config::maxParticles},
    {"emissionRate", &Config::emissionRate},
    {"particleLifespan", &Config::life},
    {"particleLifespanVariance", &Config::lifeVar},
    {"angle", &Config::angle},
    {"angleVariance", &Config::angleVar},
    {"speed", &Config::speed},
    {"speedVariance", &Config::speedVar},
    {"gravityx", &Config::gravityX},
    {"gravityy", &Config::gravityY},
    {"radialAcceleration", &Config::radialAccel},
    {"radialAccelVariance", &Config::radialAccelVar},
    {"tangentialAcceleration", &Config::tangentialAccel},
    {"tangentialAccelVariance", &Config::tangentialAccelVar},
    {"startParticleSize", &Config::startSize},
    {"startParticleSizeVariance", &Config::startSizeVar},
    {"finishParticleSize", &Config::endSize},
    {"finishParticleSizeVariance", &Config::endSizeVar},
    {"rotationStart", &Config::startSpin},
    {"rotationStartVariance", &Config::startSpinVar},
    {"rotationEnd", &Config::endSpin},
    {"rotationEndVariance", &Config::endSpinVar},
    {"sourcePositionx", &Config::sourceX},
    {"sourcePositiony", &Config::sourceY},
    {"sourcePositionVariancex", &Config::posVarX},
    {"sourcePositionVariancey", &Config::posVarY},
    {"blendFuncSource", &Config::blendSource},
    {"blendFuncDestination", &Config::blendDestination},
    {"emitterType", &Config::emitterType},
    {"positionType", &Config::positionType},
};

struct ColorKey {
    const char* prefix;
    Color4F Config::*field;
};

// Each prefix is completed with Red, Green, Blue and Alpha when read, so "startColor" covers
// startColorRed to startColorAlpha. A channel the file lacks keeps its default.
constexpr ColorKey kColorKeys[] = {
    {"startColor", &Config::startColor},
    {"startColorVariance", &Config::startColorVar},
    {"finishColor", &Config::endColor},
    {"finishColorVariance", &Config::endColorVar},
};

// Compared exactly with the duration: only -1 runs until stopSystem is called. Another negative
// duration counts as already over, so the system stops in its first update.
constexpr float kForever = -1.0f;
// More than any effect needs; a definition asking for more is damaged.
constexpr float kMostParticles = 10000.0f;
// As a finish size this means no size change: addParticle then skips both the finish variance and
// the rate of change.
constexpr float kStartSizeKept = -1.0f;
constexpr float kPi = 3.14159265358979f;

#ifdef __EMSCRIPTEN__
// The browser's XML parser reads the file; its top-level values arrive as "key\tkind\tvalue" lines.
struct WebPlist {
    // Key to (kind, value), both still as text; readNumber and readString check the kind before
    // they use the value.
    std::map<std::string, std::pair<std::string, std::string>> items;
};
using plist_t = const WebPlist*;

// Leaves out untouched when it returns false, which lets callers pass in a field that already
// holds its default.
bool readNumber(plist_t dict, const char* key, float& out)
{
    auto found = dict->items.find(key);
    if (found == dict->items.end()) {
        return false;
    }
    const auto& [kind, text] = found->second;
    if (kind == "bool") {
        out = text == "true" ? 1.0f : 0.0f;
        return true;
    }
    if (kind != "real" && kind != "integer") {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // No character consumed means no number at all. Text after a valid number is tolerated: "12px"
    // reads as 12.
    if (end == text.c_str()) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// A missing key and a value of another kind both give an empty string, which loadTexture takes as
// "not given".
std::string readString(plist_t dict, const char* key)
{
    auto found = dict->items.find(key);
    if (found == dict->items.end() || found->second.first != "string") {
        return {};
    }
    return found->second.second;
}

// Only the first two tabs separate, so a value may hold tabs itself. The line "angle\treal\t90"
// becomes items["angle"] = {"real", "90"}; a line with fewer than two tabs is skipped, and a
// repeated key keeps its last value.
bool parseWebPlist(const std::vector<uint8_t>& bytes, WebPlist& plist)
{
    std::string lines;
    if (!BrowserCodecs::readPlist(bytes, lines)) {
        return false;
    }
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find('\t');
        // Without a first tab, npos is passed on as it is; npos + 1 would wrap to 0 and search the
        // line from its start.
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        plist.items[line.substr(0, first)] = {line.substr(first + 1, second - first - 1), line.substr(second + 1)};
    }
    return true;
}
#else
// plist_t is a void pointer, so unique_ptr needs this deleter. Freeing the root frees the whole
// tree; the nodes that plist_dict_get_item returns are borrowed and must not be freed on their
// own.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The same contract as the browser variant: booleans become 1 or 0, other node types are refused,
// and out is written only on success.
bool readNumber(plist_t dict, const char* key, float& out)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr) {
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
        double value = 0.0;
        plist_get_real_val(node, &value);
        out = static_cast<float>(value);
        return true;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers (-1 for "for ever") come back as their two's complement.
        out = static_cast<float>(static_cast<int64_t>(value));
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = value != 0 ? 1.0f : 0.0f;
        return true;
    }
    default:
        return false;
    }
}

std::string readString(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
        return {};
    }
    // By pointer and length: a damaged file may hold a NUL inside a string, on which the copying
    // getter aborts the process.
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    if (value == nullptr) {
        return {};
    }
    std::string text(value, static_cast<size_t>(length));
    if (text.find('\0') != std::string::npos) {
        log("ParticleSystem: the %s of a definition is damaged (a NUL inside); ignored", key);
        return {};
    }
    return text;
}
#endif

// Takes both the standard and the URL-safe alphabet; -1 marks a character that carries no data.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+' || c == '-') {
        return 62;
    }
    if (c == '/' || c == '_') {
        return 63;
    }
    return -1;
}

// Whitespace and line breaks are skipped; decoding stops at the padding.
std::vector<uint8_t> decodeBase64(const std::string& text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    // bits is a shift register and count the number of its low bits not yet written. "TWFu" brings
    // 19, 22, 5 and 46: count goes 6, 12 (a byte out, 4 left), 10 (a byte out, 2 left), 8 (a byte
    // out, 0 left), giving "Man". Older bits fall off the top unused, and fewer than eight bits
    // left at the end are dropped.
    unsigned int bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') {
            break;
        }
        int value = base64Value(c);
        if (value < 0) {
            continue;
        }
        bits = (bits << 6) | static_cast<unsigned int>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>((bits >> count) & 0xffu));
        }
    }
    return out;
}

// gzip or zlib data inflated; anything else (a plain picture) is returned as it is.
std::vector<uint8_t> inflateIfPacked(const std::vector<uint8_t>& data)
{
    const bool gzip = data.size() > 2 && data[0] == 0x1f && data[1] == 0x8b;
    // A zlib header read as a big-endian 16-bit number is a multiple of 31: 0x78 0x9c is 30876 =
    // 31 * 996. The check keeps other data that happens to begin with 0x78 from being inflated.
    const bool zlib = data.size() > 2 && data[0] == 0x78 && (data[0] * 256 + data[1]) % 31 == 0;
    if (!gzip && !zlib) {
        return data;
    }
#ifdef __EMSCRIPTEN__
    unsigned char* out = nullptr;
    size_t size = 0;
    unsigned code = 0;
    LodePNGDecompressSettings settings;
    lodepng_decompress_settings_init(&settings);
    if (zlib) {
        code = lodepng_zlib_decompress(&out, &size, data.data(), data.size(), &settings);
    } else {
        // gzip: a ten-byte header (with optional fields after it), raw deflate, then a trailer.
        size_t start = 10;
        const uint8_t flags = data.size() > 3 ? data[3] : 0;
        // The optional extra field stores its length in bytes 10 and 11, low byte first, and its
        // data from byte 12. Too little data moves start to the end, where the check below gives
        // up.
        if (flags & 4) {
            start = data.size() > 12 ? 12 + (data[10] | (data[11] << 8)) : data.size();
        }
        // File name and comment, in this order, each end with a zero byte. The increment inside
        // the condition also steps past that zero, so start lands on the next field.
        for (uint8_t bit : {uint8_t(8), uint8_t(16)}) {
            while ((flags & bit) && start < data.size() && data[start++] != 0) {}
        }
        // An optional two-byte header checksum, skipped unread.
        if (flags & 2) {
            start += 2;
        }
        if (start >= data.size()) {
            return {};
        }
        code = lodepng_inflate(&out, &size, data.data() + start, data.size() - start, &settings);
    }
    if (code != 0) {
        // The decoder may have allocated a buffer before it failed, so it is released on this path
        // as well.
        std::free(out);
        return {};
    }
    std::vector<uint8_t> result(out, out + size);
    std::free(out);
    return result;
}

#else
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper; without it, a zlib one.
    if (inflateInit2(&stream, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        return {};
    }
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    int status = Z_OK;
    // Each round fills at most one chunk: 40000 bytes arrive as 16384, 16384 and 7232. Input that
    // ends early makes inflate return an error status, which leaves the loop.
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            break;
        }
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
    }
    inflateEnd(&stream);
    // Only a stream that reached its end counts. Half a picture is dropped, and the caller treats
    // the empty result as a failure.
    if (status != Z_STREAM_END) {
        return {};
    }
    return out;
}

#endif
// Keeps the slash so that a file name can be appended directly: "fx/fire.plist" gives "fx/", and a
// bare "fire.plist" gives an empty string.
std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The blend factors GLES2 knows. A definition's number that is none of them would make every
// draw of the system fail, so the default stays instead.
constexpr GLenum kBlendFactors[] = {
    GL_ZERO,
    GL_ONE,
    GL_SRC_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA_SATURATE,
    GL_CONSTANT_COLOR,
    GL_ONE_MINUS_CONSTANT_COLOR,
    GL_CONSTANT_ALPHA,
    GL_ONE_MINUS_CONSTANT_ALPHA,
};

// The comparison is made in float, so a wild number is never cast to an enum. The GL constants are
// small enough to be exact as floats: 770 finds GL_SRC_ALPHA, 770.5 finds nothing and yields the
// fallback.
GLenum blendFactor(float value, GLenum fallback, const char* which)
{
    for (GLenum factor : kBlendFactors) {
        if (value == static_cast<float>(factor)) {
            return factor;
        }
    }
    log("ParticleSystem: %g is no blend factor for the %s; the default stays", value, which);
    return fallback;
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Variance can push a channel outside 0 to 1. With both the start and the end colour clamped, the
// straight line between them stays in range too.
Color4F clampColor(const Color4F& c)
{
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
}

// Adding 0.5 rounds to nearest instead of down: 0.5 becomes 127.5, then 128.
uint8_t toByte(float v)
{
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    return createAutoreleased<ParticleSystem>(plistFile);
}

ParticleSystem* ParticleSystem::createWithConfig(const Config& config, Texture2D* texture)
{
    return createAutoreleased<ParticleSystem>(config, texture);
}

// Fails when the file is unreadable, empty or has no usable root. Missing or non-finite numbers
// keep the Config defaults, and a missing picture is replaced by the placeholder.
bool ParticleSystem::init(const std::string& plistFile)
{
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->readFile(plistFile, bytes) || bytes.empty()) {
        log("ParticleSystem: cannot read %s", plistFile.c_str());
        return false;
    }
#ifdef __EMSCRIPTEN__
    WebPlist parsed;
    plist_t root = parseWebPlist(bytes, parsed) ? &parsed : nullptr;
    if (root == nullptr) {
#else
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    // Takes ownership before the checks below, so every return frees the tree, including one whose
    // root is not a dictionary.
    PlistPtr owner(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
#endif
        log("ParticleSystem: %s is not a particle definition", plistFile.c_str());
        return false;
    }
    Config config;
    for (const NumberKey& row : kNumberKeys) {
        float value = 0.0f;
        if (!readNumber(root, row.key, value)) {
            continue;
        }
        // A NaN or infinity would spread through the arithmetic into positions and sizes.
        if (!std::isfinite(value)) {
            log("ParticleSystem: %s has no usable %s; the default stays", plistFile.c_str(), row.key);
            continue;
        }
        config.*row.field = value;
    }
    // applyConfig applies the same limit to every Config; doing it here first allows a message
    // that names the file.
    if (config.maxParticles > kMostParticles) {
        log("ParticleSystem: %s asks for %.0f particles; %.0f it is", plistFile.c_str(), config.maxParticles,
            kMostParticles);
        config.maxParticles = kMostParticles;
    }
    for (const ColorKey& row : kColorKeys) {
        Color4F& color = config.*row.field;
        const std::string prefix = row.prefix;
        readNumber(root, (prefix + "Red").c_str(), color.r);
        readNumber(root, (prefix + "Green").c_str(), color.g);
        readNumber(root, (prefix + "Blue").c_str(), color.b);
        readNumber(root, (prefix + "Alpha").c_str(), color.a);
    }
    if (config.emitterType != 0.0f) {
        log("ParticleSystem: %s asks for emitter type %g; drawn as a gravity emitter", plistFile.c_str(),
            config.emitterType);
    }
    // Must run before loadTexture: this init sets the texture it is given, here null, and would
    // wipe out a picture found earlier.
    if (!init(config, nullptr)) {
        return false;
    }
    if (!loadTexture(plistFile, readString(root, "textureFileName"), readString(root, "textureImageData"))) {
        log("ParticleSystem: no texture for %s; the placeholder stands in", plistFile.c_str());
        setTexture(TextureCache::getInstance()->getPlaceholder());
    }
    return true;
}

bool ParticleSystem::init(const Config& config, Texture2D* texture)
{
    m_config = config;
    // Every system gets the next seed, so two started together do not throw the same particles.
    static unsigned int s_seed = 1;
    m_random.seed(s_seed++);
    applyConfig();
    setTexture(texture);
    return true;
}

// Derives the running state from m_config and starts the emission clock anew; m_config has to be
// filled first. Particles that already exist stay, unless the new total is smaller than their
// number.
void ParticleSystem::applyConfig()
{
    // With neither a life nor a variance, particles would die in the update that bears them. A
    // zero life with a positive variance is left alone, as some of its particles do live.
    if (m_config.life <= 0.0f && m_config.lifeVar <= 0.0f) {
        log("ParticleSystem: particles without a life span get 1 s");
        m_config.life = 1.0f;
    }
    // Compared as numbers: a float far out of range must not be cast to an integer.
    const float most = m_config.maxParticles >= 0.0f ? std::min(m_config.maxParticles, kMostParticles) : 0.0f;
    // A NaN fails the >= test above and gives 0, just like a negative count. Fractions are cut
    // off, 99.9 to 99, and setTotalParticles writes the whole number back into m_config.
    setTotalParticles(static_cast<size_t>(most));
    m_blend = BlendFunc{blendFactor(m_config.blendSource, GL_ONE, "source"),
                        blendFactor(m_config.blendDestination, GL_ONE_MINUS_SRC_ALPHA, "destination")};
    const float type = m_config.positionType;
    // Only exactly 1 and 2 select the other modes; any other number means Free.
    m_positionType = type == 1.0f ? PositionType::Relative : type == 2.0f ? PositionType::Grouped : PositionType::Free;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    m_active = true;
}

// Tries the named file first and the picture embedded in the definition second. False means
// neither worked, and then the texture is left as it was.
bool ParticleSystem::loadTexture(const std::string& plistFile, const std::string& fileName,
                                 const std::string& imageData)
{
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    if (!fileName.empty()) {
        // Beside the definition first, then as an asset path of its own.
        for (const std::string& path : {directoryOf(plistFile) + fileName, fileName}) {
            if (files->isFileExist(path)) {
                // A file that exists but cannot be loaded does not end the search: the next path
                // and then the embedded data still get their turn.
                if (Texture2D* texture = cache->addImage(path)) {
                    setTexture(texture);
                    return true;
                }
            }
        }
    }
    if (imageData.empty()) {
        return false;
    }
    // The key is made from the definition's path, so further systems from the same file find the
    // decoded texture in the cache and skip the base64 and inflate work.
    const std::string key = plistFile + "#textureImageData";
    if (Texture2D* cached = cache->getTextureForKey(key)) {
        setTexture(cached);
        return true;
    }
    std::vector<uint8_t> picture = inflateIfPacked(decodeBase64(imageData));
    Texture2D* texture = picture.empty() ? nullptr : Texture2D::createWithImageData(picture, key);
    if (texture == nullptr) {
        log("ParticleSystem: the texture inside %s cannot be decoded", plistFile.c_str());
        return false;
    }
    cache->addTexture(key, texture);
    setTexture(texture);
    return true;
}

// ---- settings ----

void ParticleSystem::setTotalParticles(size_t total)
{
    m_total = total;
    m_config.maxParticles = static_cast<float>(total);
    // Lowering the total removes the surplus at once. The list is in birth order, so the youngest
    // go. Reserving the full total afterwards keeps births from reallocating in mid-run.
    if (m_particles.size() > total) {
        m_particles.resize(total);
    }
    m_particles.reserve(total);
}

// Without an explicit rate, the rate is the one that keeps the system just full: 200 particles
// living 4 s need 50 births a second. 0 means that nothing is emitted.
float ParticleSystem::getEmissionRate() const
{
    if (m_config.emissionRate > 0.0f) {
        return m_config.emissionRate;
    }
    return m_config.life > 0.0f ? static_cast<float>(m_total) / m_config.life : 0.0f;
}

// Read anew in every update, so a change also bends the paths of particles already in flight.
void ParticleSystem::setGravity(const Vec2& gravity)
{
    m_config.gravityX = gravity.x;
    m_config.gravityY = gravity.y;
}

void ParticleSystem::setPosVar(const Vec2& variance)
{
    m_config.posVarX = variance.x;
    m_config.posVarY = variance.y;
}

// Used only at birth, like the position variance; living particles keep their course.
void ParticleSystem::setSourcePosition(const Vec2& position)
{
    m_config.sourceX = position.x;
    m_config.sourceY = position.y;
}

// Null is allowed: the system goes on simulating, and draw skips it until a texture is set.
void ParticleSystem::setTexture(Texture2D* texture)
{
    m_texture = texture;
}

// ---- running ----

void ParticleSystem::stopSystem()
{
    // Ends births only. Particles in flight live out their time in update, which is what lets an
    // effect fade instead of vanishing.
    m_active = false;
    m_elapsed = m_config.duration;
    m_emitCounter = 0.0f;
}

// Starts over with an empty list and a full duration; the settings and the state of the random
// generator are kept.
void ParticleSystem::resetSystem()
{
    m_active = true;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    m_particles.clear();
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// Base plus variance times this value covers the variance to both sides: an angle of 90 with a
// variance of 10 gives 80 to 100.
float ParticleSystem::random11()
{
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(m_random);
}

// The point a newborn is tied to. Free stores it in world space, so particles stay behind when the
// emitter moves. Relative stores it in the parent's space, so they follow the parent but not this
// node. Grouped stores zero, and they follow the node itself. The transform chosen in draw must
// match.
Vec2 ParticleSystem::currentOrigin() const
{
    switch (m_positionType) {
    case PositionType::Free:
        return convertToWorldSpace(Vec2::zero());
    case PositionType::Relative:
        return getPosition();
    case PositionType::Grouped:
        break;
    }
    return Vec2::zero();
}

// Appends without looking at the total; emit checks for room before each call.
void ParticleSystem::addParticle()
{
    const Config& c = m_config;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());
    // An offset from the origin, not a place in the scene. The radial and tangential pulls in
    // update measure from this offset's zero point.
    p.pos = Vec2(c.sourceX + c.posVarX * random11(), c.sourceY + c.posVarY * random11());
    p.origin = currentOrigin();

    Color4F start =
        clampColor({c.startColor.r + c.startColorVar.r * random11(), c.startColor.g + c.startColorVar.g * random11(),
                    c.startColor.b + c.startColorVar.b * random11(), c.startColor.a + c.startColorVar.a * random11()});
    Color4F end =
        clampColor({c.endColor.r + c.endColorVar.r * random11(), c.endColor.g + c.endColorVar.g * random11(),
                    c.endColor.b + c.endColorVar.b * random11(), c.endColor.a + c.endColorVar.a * random11()});
    p.color = start;
    // Keeps the divisions below finite for a life of zero. The rates are per second: red going
    // from 1 to 0.2 over 2 s changes by -0.4 a second.
    const float life = std::max(p.timeToLive, 1e-4f);
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    p.size = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    if (c.endSize != kStartSizeKept) {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * random11());
        p.deltaSize = (endSize - p.size) / life;
    }
    p.spin = c.startSpin + c.startSpinVar * random11();
    p.deltaSpin = (c.endSpin + c.endSpinVar * random11() - p.spin) / life;

    // Measured counter-clockwise from the positive x axis, so 90 degrees shoots straight up in the
    // node's space.
    const float angle = (c.angle + c.angleVar * random11()) * kPi / 180.0f;
    const float speed = c.speed + c.speedVar * random11();
    p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
    m_particles.push_back(p);
}

void ParticleSystem::emit()
{
    const float rate = getEmissionRate();
    // Also guards the division below against a rate of zero.
    if (!m_active || rate <= 0.0f) {
        return;
    }
    const float interval = 1.0f / rate;
    // m_emitCounter holds time not yet spent on births. At 50 a second the interval is 0.02 s: a
    // counter of 0.05 gives two particles and keeps 0.01 for the next frame, so the average rate
    // holds at any frame rate.
    while (m_particles.size() < m_total && m_emitCounter >= interval) {
        addParticle();
        m_emitCounter -= interval;
    }
    // A full system does not save up births for later.
    m_emitCounter = std::min(m_emitCounter, interval);
}

void ParticleSystem::update(float dt)
{
    // Births come before the duration check, so even an effect shorter than one frame gets its
    // chance to emit. Newborns then go through the loop below and age by the whole dt.
    if (m_active) {
        m_emitCounter += dt;
        emit();
        m_elapsed += dt;
        if (m_config.duration != kForever && m_elapsed >= m_config.duration) {
            stopSystem();
        }
    }
    const Vec2 gravity(m_config.gravityX, m_config.gravityY);
    // Survivors are moved forward in place. alive never passes i, so no unread particle is
    // overwritten: with the second of four dead, 0, 2 and 3 land in 0, 1 and 2. Their order, and
    // with it the drawing order, is kept.
    size_t alive = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            continue;
        }
        Vec2 radial;
        const float length = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
        // At the origin itself there is no outward direction, and dividing would give NaN.
        if (length > 0.0f) {
            radial = Vec2(p.pos.x / length, p.pos.y / length);
        }
        // The outward direction turned a quarter counter-clockwise: to the right of the origin, a
        // positive value pushes up.
        Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        Vec2 accel(radial.x * p.radialAccel + tangential.x + gravity.x,
                   radial.y * p.radialAccel + tangential.y + gravity.y);
        // Velocity first, then position from the new velocity. From rest with a gravity of -100
        // and a dt of 0.1, the speed becomes -10 and the particle moves by -1 in the same step.
        p.dir = Vec2(p.dir.x + accel.x * dt, p.dir.y + accel.y * dt);
        p.pos = Vec2(p.pos.x + p.dir.x * dt, p.pos.y + p.dir.y * dt);
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
                   p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        m_particles[alive++] = p;
    }
    m_particles.resize(alive);

    // Waits for both the end of emission and the last particle's death. A system with an endless
    // duration gets here only after stopSystem.
    if (!m_active && m_particles.empty() && m_autoRemove && getParent() != nullptr) {
        // Kept alive to the end of the frame: this call-back may hold the last reference.
        retain();
        autorelease();
        removeFromParent(true);
    }
}

// ---- drawing ----

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& nodeToWorld)
{
    if (renderer == nullptr || m_particles.empty() || !m_texture || m_drawOpacity == 0) {
        return;
    }
    // Where each particle's birth origin lies in this node's space now.
    AffineTransform toLocal = AffineTransform::identity();
    // Brings stored origins into node space as it is now. The corners later pass through
    // nodeToWorld, which cancels this, so a Free origin shows up where it was born although the
    // node has moved on. Grouped needs no transform.
    if (m_positionType == PositionType::Free) {
        toLocal = getWorldToNodeTransform();
    } else if (m_positionType == PositionType::Relative) {
        toLocal = getParentToNodeTransform();
    }
    // Pictures and colours are premultiplied: a source factor of SRC_ALPHA is already applied.
    BlendFunc blend = m_blend;
    // A white particle at alpha 0.5 is sent as 0.5 already; multiplying by the source alpha again
    // would darken it to 0.25.
    if (blend.src == GL_SRC_ALPHA) {
        blend.src = GL_ONE;
    }
    const float opacity = m_drawOpacity / 255.0f;
    const AffineTransform& t = nodeToWorld;
    for (const Particle& p : m_particles) {
        Vec2 origin = m_positionType == PositionType::Grouped ? Vec2::zero() : toLocal.apply(p.origin);
        const float x = p.pos.x + origin.x;
        const float y = p.pos.y + origin.y;
        const float half = p.size * 0.5f;
        // Spin turns clockwise, as node rotations do.
        const float radians = -p.spin * kPi / 180.0f;
        // The half size is folded into sine and cosine, so the corners below need only sums. At
        // zero spin they are lower left, lower right, upper left and upper right, and the texture
        // coordinates follow that order.
        const float cr = std::cos(radians) * half;
        const float sr = std::sin(radians) * half;
        // Alpha is clamped before it scales the colours, since the summed steps in update can
        // drift slightly past 0 or 1.
        const float a = clamp01(p.color.a) * opacity;
        const uint8_t r = toByte(p.color.r * a);
        const uint8_t g = toByte(p.color.g * a);
        const uint8_t b = toByte(p.color.b * a);
        const uint8_t alpha = toByte(a);
        const Vec2 offsets[4] = {{-cr + sr, -sr - cr}, {cr + sr, sr - cr}, {-cr - sr, -sr + cr}, {cr - sr, sr + cr}};
        constexpr float u[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        // v is 1 at the two lower corners and 0 at the upper ones, so the top of the picture, at v
        // = 0, points up.
        constexpr float v[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        Quad quad;
        for (int k = 0; k < 4; ++k) {
            const float lx = x + offsets[k].x;
            const float ly = y + offsets[k].y;
            quad.corners[k] =
                QuadVertex{t.a * lx + t.c * ly + t.tx, t.b * lx + t.d * ly + t.ty, u[k], v[k], r, g, b, alpha};
        }
        // Quads go out in list order, oldest first, so younger particles are painted over older
        // ones.
        renderer->drawQuad(quad, m_texture.get(), blend);
    }
}

} // namespace engine
