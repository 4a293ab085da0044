/*
 * Starts a JVM inside the test process on first use and gives C++ tests short ways to call into
 * it. The other helpers get their interface from env(), which asks vm(), so whichever is called
 * first starts the machine. The thread that does so is attached by the start itself, while other
 * threads must be attached before they use the helpers.
 */
#include "TestJvm.h"

#include <cstdio>
#include <cstdlib>

namespace testjvm {
namespace {

JavaVM* createVm()
{
    // The options point into this string, so it must live until the JVM has been created.
    std::string classPath = std::string("-Djava.class.path=") + MELLIVO_JNI_TEST_CLASSES;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        // The JVM's own checker aborts on misuse of JNI: pending exceptions, bad references.
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
    };
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_8;
    arguments.nOptions = sizeof(options) / sizeof(options[0]);
    arguments.options = options;
    // An option the JVM does not know makes the start fail instead of being dropped silently.
    arguments.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* unused = nullptr;
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&unused), &arguments) != JNI_OK) {
        std::fprintf(stderr, "cannot start the test JVM\n");
        std::abort();
    }
    return created;
}

} // namespace

JavaVM* vm()
{
    // A function-local static is initialised once, even when threads race for it. The JVM is not
    // destroyed, since the process could not start another.
    static JavaVM* instance = createVm();
    return instance;
}

JNIEnv* env()
{
    JNIEnv* result = nullptr;
    // GetEnv does not attach a thread, so a detached one gets null.
    if (vm()->GetEnv(reinterpret_cast<void**>(&result), JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return result;
}

std::vector<std::string> takeLoopSoundCalls()
{
    JNIEnv* e = env();
    std::vector<std::string> calls;
    jclass host = e->FindClass("com/tarnwick/android_mellivo/HostLoopSound");
    // A missing class, an exception and a null array all read as no calls, with nothing left
    // pending.
    if (host == nullptr) {
        e->ExceptionClear();
        return calls;
    }
    jmethodID take = e->GetStaticMethodID(host, "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(host, take));
    if (e->ExceptionCheck() || array == nullptr) {
        e->ExceptionClear();
        e->DeleteLocalRef(host);
        return calls;
    }
    jsize count = e->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        auto text = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        const char* chars = e->GetStringUTFChars(text, nullptr);
        // The text is copied before its characters are released.
        calls.emplace_back(chars);
        e->ReleaseStringUTFChars(text, chars);
        e->DeleteLocalRef(text);
    }
    e->DeleteLocalRef(array);
    e->DeleteLocalRef(host);
    return calls;
}

bool callStaticWithString(const char* classPath, const char* method, const std::string& argument)
{
    JNIEnv* e = env();
    jclass type = e->FindClass(classPath);
    if (type == nullptr) {
        e->ExceptionClear();
        return false;
    }
    jmethodID id = e->GetStaticMethodID(type, method, "(Ljava/lang/String;)V");
    jstring text = e->NewStringUTF(argument.c_str());
    e->CallStaticVoidMethod(type, id, text);
    // The result is kept because the exception is cleared before the return.
    bool threw = e->ExceptionCheck();
    if (threw) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
    e->DeleteLocalRef(text);
    e->DeleteLocalRef(type);
    return !threw;
}

} // namespace testjvm
