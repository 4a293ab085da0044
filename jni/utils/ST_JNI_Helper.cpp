/*
 * Holds one virtual machine pointer and converts strings between Java and UTF-8. init takes the
 * pointer from an interface and getJNIEnv later uses it to serve other threads, so init has to
 * succeed first. The string functions are static and need no instance; both directions work
 * through UTF-16 units and put U+FFFD in place of malformed input.
 */
#include "jni/utils/ST_JNI_Helper.h"

#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "from jni";
ST_JNI_Helper* s_instance = nullptr;

} // namespace

ST_JNI_Helper* ST_JNI_Helper::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new ST_JNI_Helper();
    }
    return s_instance;
}

void ST_JNI_Helper::destroyInstance()
{
    // The virtual machine pointer goes with the instance, so init must run again before getJNIEnv
    // returns anything but nullptr.
    delete s_instance;
    s_instance = nullptr;
}

bool ST_JNI_Helper::init(JNIEnv* env)
{
    JavaVM* vm = nullptr;
    if (env == nullptr || env->GetJavaVM(&vm) != JNI_OK || vm == nullptr) {
        engine::logTagged(engine::LogLevel::Error, kTag, "get JavaVM Failed!");
        return false;
    }
    m_pJavaVM = vm;
    return true;
}

JNIEnv* ST_JNI_Helper::getJNIEnv()
{
    if (m_pJavaVM == nullptr) {
        return nullptr;
    }
    // JavaVMAttachArgs holds a plain char*, so the name is a local array and not a string literal.
    char threadName[] = "NativeThread";
    JavaVMAttachArgs arguments{JNI_VERSION_1_6, threadName, nullptr};
    JNIEnv* env = nullptr;
    // Attaching a thread that is attached already just returns its interface.
    if (m_pJavaVM->AttachCurrentThread(reinterpret_cast<void**>(&env), &arguments) != JNI_OK) {
        return nullptr;
    }
    return env;
}

namespace {

// Example: U+20AC takes the three-byte branch and gives E2 82 AC. Surrogates are not checked here;
// toUtf8 replaces them beforehand.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Example: for U+1F600 the subtraction leaves 0xF600, whose upper ten bits give D83D and lower ten
// DE00.
void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

constexpr char32_t kReplacement = 0xFFFD;

// One code point from UTF-8 at i (advanced past it); malformed bytes give U+FFFD.
char32_t decodeUtf8(const std::string& s, size_t& i)
{
    auto byte = [&s](size_t at) { return static_cast<unsigned char>(s[at]); };
    unsigned char lead = byte(i++);
    if (lead < 0x80) {
        return lead;
    }
    // The number of continuation bytes. 80 to C1 gives -1: these are continuation bytes, or leads
    // that could only start an overlong form. F5 and above come out as 2 here and are turned away
    // by the next test.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5) {
        return kReplacement;
    }
    // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes.
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call starts with it: E2
        // 41 gives U+FFFD and then "A".
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) {
            return kReplacement;
        }
        c = (c << 6) | (byte(i++) & 0x3F);
    }
    // Indexed by extra, the lowest code point that needs this length. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (c < kSmallest[extra] || c > 0x10FFFF || surrogate) {
        return kReplacement;
    }
    return c;
}

} // namespace

std::string ST_JNI_Helper::toUtf8(JNIEnv* env, jstring text)
{
    std::string out;
    if (env == nullptr || text == nullptr) {
        return out;
    }
    jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (units == nullptr) {
        clearException(env);
        return out;
    }
    for (jsize i = 0; i < length; ++i) {
        char32_t c = units[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A valid pair becomes one code point and ++i steps over its second half: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. The bound check keeps a high half at the very end
        // from reading past the string.
        if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (high || low) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    env->ReleaseStringChars(text, units);
    return out;
}

jstring ST_JNI_Helper::newString(JNIEnv* env, const std::string& utf8)
{
    if (env == nullptr) {
        return nullptr;
    }
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        appendUtf16(units, decodeUtf8(utf8, i));
    }
    jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (text == nullptr) {
        clearException(env);
    }
    return text;
}

bool ST_JNI_Helper::clearException(JNIEnv* env)
{
    if (env == nullptr || !env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}
