/*
 * Runs the JNI bridge between the game and its Android host object against a real JVM. Most tests
 * hand a host object to the bridge, call it through STSystemFunction, and compare the log lines
 * and the calls the host recorded with exact lists. A call reaches the host only when the launch
 * entry has handed over the machine and the manager has accepted a host. Both live in process-wide
 * singletons, so the fixture resets them around each test. One test goes through the loaded shared
 * library instead, and one checks string conversion alone.
 */
#include <gtest/gtest.h>

#include "TestJvm.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "jni/utils/ST_JNI_Helper.h"
#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"
#include "jni/utils/ST_SystemFunction_Android/SystemFunctionManager.h"

#include <chrono>
#include <thread>

extern "C" {
// Declared by hand so that the tests can call the JNI entries as plain functions. The names must
// match the exported symbols exactly, and extern "C" keeps C++ from mangling them.
void Java_com_common_android_LaunchActivity_nativeInit(JNIEnv* env, jobject thiz);
void Java_com_common_android_LaunchActivity_nativeFinalize(JNIEnv* env, jobject thiz);
void Java_com_common_android_jni_STSystemFunction_nativeInit(JNIEnv* env, jobject thiz);
void Java_com_common_android_jni_STSystemFunction_nativeDestroy(JNIEnv* env, jobject thiz);
}

namespace {

using engine::LogRing;
using Lines = std::vector<std::string>;

// Written with slashes, as FindClass expects. The path given to this class's (String) constructor
// is what its getSdCardPath answers.
constexpr const char* kFullHost = "com/common/android/jni/STSystemFunction";

// A new local object of a test class, made with its (String) constructor when given a path.
jobject newHost(const char* classPath, const char* path = nullptr)
{
    JNIEnv* env = testjvm::env();
    jclass type = env->FindClass(classPath);
    EXPECT_NE(type, nullptr) << classPath;
    if (type == nullptr) {
        // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until
        // it is cleared.
        env->ExceptionClear();
        return nullptr;
    }
    jobject object = nullptr;
    if (path != nullptr) {
        // The helper takes real UTF-8. NewStringUTF would expect the JVM's modified form, which
        // encodes characters outside the basic plane differently.
        jstring text = ST_JNI_Helper::newString(env, path);
        object = env->NewObject(type, env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V"), text);
        env->DeleteLocalRef(text);
    } else {
        object = env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
    }
    EXPECT_FALSE(env->ExceptionCheck());
    // The test thread does not return to Java, so local references stay until they are deleted.
    // The returned object is one too, and the caller must drop it.
    env->DeleteLocalRef(type);
    return object;
}

// What the full host recorded since the last take.
Lines takeCalls(jobject host)
{
    JNIEnv* env = testjvm::env();
    jclass type = env->GetObjectClass(host);
    auto array = static_cast<jobjectArray>(
        env->CallObjectMethod(host, env->GetMethodID(type, "takeCalls", "()[Ljava/lang/String;")));
    EXPECT_FALSE(env->ExceptionCheck());
    Lines calls;
    // A null array gives an empty list instead of a crash in GetArrayLength.
    for (jsize i = 0; array != nullptr && i < env->GetArrayLength(array); ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        calls.push_back(ST_JNI_Helper::toUtf8(env, text));
        env->DeleteLocalRef(text);
    }
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(type);
    return calls;
}

// Calls a method without arguments or result and turns a Java exception into a test failure. The
// exception is cleared so that the JNI calls after it are still allowed.
void callVoid(jobject object, const char* method)
{
    JNIEnv* env = testjvm::env();
    jclass type = env->GetObjectClass(object);
    env->CallVoidMethod(object, env->GetMethodID(type, method, "()V"));
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << method << " threw";
    }
    env->DeleteLocalRef(type);
}

// True once the JVM has collected the object behind the weak reference: nothing else holds it.
bool collected(jweak weak)
{
    JNIEnv* env = testjvm::env();
    jclass system = env->FindClass("java/lang/System");
    jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
    bool gone = false;
    // System.gc is only a request, so it is repeated up to 20 times with 5 ms pauses. An object
    // that is still held therefore costs at least 100 ms before the answer is false.
    for (int attempt = 0; attempt < 20 && !gone; ++attempt) {
        env->CallStaticVoidMethod(system, gc);
        EXPECT_FALSE(env->ExceptionCheck());
        // A weak reference compares equal to null once its object has been collected.
        gone = env->IsSameObject(weak, nullptr);
        if (!gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    env->DeleteLocalRef(system);
    return gone;
}

// A weak reference to the object; the local one is dropped, so only the bridge can keep it.
jweak weakenAndDrop(jobject object)
{
    JNIEnv* env = testjvm::env();
    // The weak reference must be made while the local one is still valid. The caller has to delete
    // it with DeleteWeakGlobalRef.
    jweak weak = env->NewWeakGlobalRef(object);
    env->DeleteLocalRef(object);
    return weak;
}

// Starts each test with the machine handed over but no host accepted, whatever the test before it
// left in the singletons.
class SystemFunctionBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Application::setTargetPlatform(engine::Platform::Android);
        engine::FileUtils::getInstance()->setExternalStoragePath("");
        ST_JNI_Helper::destroyInstance();
        SystemFunctionManager::getInstance()->destroy(testjvm::env());
        Java_com_common_android_LaunchActivity_nativeInit(testjvm::env(), nullptr);
    }
    void TearDown() override
    {
        // The manager lets go of its host before the launch entry's finalize takes the machine
        // away. The platform is set back last, because it is shared by the whole process.
        SystemFunctionManager::getInstance()->destroy(testjvm::env());
        Java_com_common_android_LaunchActivity_nativeFinalize(testjvm::env(), nullptr);
        engine::Application::setTargetPlatform(engine::Platform::Desktop);
    }
};

TEST_F(SystemFunctionBridge, StartUpEntriesLogAndMakeBothServicesWork)
{
    // SetUp has already run the launch entry, so its result is dropped here to watch a start-up
    // from nothing.
    ST_JNI_Helper::destroyInstance();
    jobject host = newHost(kFullHost, "/storage/emulated/0");
    size_t mark = LogRing::mark();
    Java_com_common_android_LaunchActivity_nativeInit(testjvm::env(), nullptr);
    Java_com_common_android_jni_STSystemFunction_nativeInit(testjvm::env(), host);
    // The first two lines come from the two entries. The third shows that the second entry passes
    // the host on to the manager's init.
    EXPECT_EQ(LogRing::linesSince(mark),
              (Lines{"void Java_com_common_android_LaunchActivity_nativeInit(JNIEnv*, jobject)",
                     "Java_com_common_android_jni_STSystemFunction_nativeInit",
                     "bool SystemFunctionManager::init(JNIEnv*, jobject)"}));
    EXPECT_EQ(ST_JNI_Helper::getInstance()->getJavaVM(), testjvm::vm());
    ASSERT_TRUE(SystemFunctionManager::getInstance()->isReady());

    STSystemFunction system;
    EXPECT_EQ(system.getSdCardPath(), "/storage/emulated/0") << "no separator added";
    system.refreshDCIM("/storage/emulated/0/Mellivo/-1234.jpg");
    // Each record ends with the name of the thread that made the call, here main. Taking the
    // records also empties them.
    EXPECT_EQ(takeCalls(host), (Lines{"getSdCardPath main", "refreshDCIM /storage/emulated/0/Mellivo/-1234.jpg main"}));
    EXPECT_FALSE(testjvm::env()->ExceptionCheck());

    // Destroy lets the host object go and leaves a new, empty instance behind it.
    jweak weak = weakenAndDrop(host);
    // The entry gets no object here, so what it releases must be the reference the manager kept.
    Java_com_common_android_jni_STSystemFunction_nativeDestroy(testjvm::env(), nullptr);
    EXPECT_TRUE(collected(weak)) << "the bridge still holds the host object";
    testjvm::env()->DeleteWeakGlobalRef(weak);
    EXPECT_FALSE(SystemFunctionManager::getInstance()->isReady());
    mark = LogRing::mark();
    EXPECT_EQ(system.getSdCardPath(), "");
    EXPECT_EQ(LogRing::linesSince(mark), Lines{"SystemFunctionManager::getSdCardPath() failed!"});
}

TEST_F(SystemFunctionBridge, AHostWithoutEveryMethodIsNotUsedAndNothingIsKept)
{
    // Each class makes init fail at one method lookup, and the line is what init logs for it.
    struct Case {
        const char* classPath;
        const char* line;
    };
    const Case cases[] = {
        {"org/mellivo/test/HostWithoutSendMail", "get Method SendEmail id Failed!"},
        {"org/mellivo/test/HostWithDoubleDensity", "get MethodDensityScale id Failed!"},
        {"org/mellivo/test/HostWithoutRefreshDCIM", "get MethodRefreshDCIM id Failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classPath);
        jobject host = newHost(c.classPath);
        size_t mark = LogRing::mark();
        EXPECT_FALSE(SystemFunctionManager::getInstance()->init(testjvm::env(), host));
        EXPECT_EQ(LogRing::linesSince(mark), (Lines{"bool SystemFunctionManager::init(JNIEnv*, jobject)", c.line}));
        EXPECT_FALSE(testjvm::env()->ExceptionCheck()) << "the lookup failure does not reach the host";
        EXPECT_FALSE(SystemFunctionManager::getInstance()->isReady());
        // After the failed init the path is empty, just as if no host had been offered.
        EXPECT_EQ(STSystemFunction().getSdCardPath(), "");
        jweak weak = weakenAndDrop(host);
        EXPECT_TRUE(collected(weak)) << "a failed start-up keeps the host object";
        testjvm::env()->DeleteWeakGlobalRef(weak);
    }

    size_t mark = LogRing::mark();
    // A null host fails at the class step, before any method is looked up.
    EXPECT_FALSE(SystemFunctionManager::getInstance()->init(testjvm::env(), nullptr));
    EXPECT_EQ(LogRing::linesSince(mark),
              (Lines{"bool SystemFunctionManager::init(JNIEnv*, jobject)", "get STSystemFunction class Failed!"}));

    // A failed start-up does not spoil a later good one.
    jobject good = newHost(kFullHost, "/sdcard");
    // This is the same singleton that has just refused four hosts, so nothing of those attempts
    // may stay behind.
    EXPECT_TRUE(SystemFunctionManager::getInstance()->init(testjvm::env(), good));
    EXPECT_EQ(STSystemFunction().getSdCardPath(), "/sdcard");
    testjvm::env()->DeleteLocalRef(good);
}

TEST_F(SystemFunctionBridge, BeforeStartUpThePathIsEmptyAndTheRefreshIsSkipped)
{
    // The host exists but is not given to the manager yet, so its record must stay empty.
    jobject host = newHost(kFullHost, "/sdcard");
    size_t mark = LogRing::mark();
    STSystemFunction system;
    EXPECT_EQ(system.getSdCardPath(), "");
    system.refreshDCIM("/Mellivo/1.jpg");
    EXPECT_EQ(LogRing::linesSince(mark), (Lines{"SystemFunctionManager::getSdCardPath() failed!",
                                                "SystemFunctionManager::refreshDCIM() failed!"}));
    EXPECT_TRUE(takeCalls(host).empty());

    // Started, but the launch entry never handed over the machine: still nothing is called.
    ASSERT_TRUE(SystemFunctionManager::getInstance()->init(testjvm::env(), host));
    // The manager still has its host here and only the machine is gone, which must be enough to
    // stop both calls.
    Java_com_common_android_LaunchActivity_nativeFinalize(testjvm::env(), nullptr);
    EXPECT_EQ(system.getSdCardPath(), "");
    system.refreshDCIM("/sdcard/Mellivo/1.jpg");
    EXPECT_TRUE(takeCalls(host).empty());
    testjvm::env()->DeleteLocalRef(host);
}

TEST_F(SystemFunctionBridge, HostStringsCrossTheBridgeAsUtf8AndHostFaultsAreContained)
{
    struct Case {
        const char* name;
        const char* hostPath; // nullptr: the host returns null
        const char* expected;
    };
    // The last three rows give the same empty path, so a caller cannot tell an empty answer, a
    // null and an exception apart. The path "throw" makes the host throw.
    const Case cases[] = {
        {"plain", "/storage/emulated/0", "/storage/emulated/0"},
        {"accents and a space", "/media/Zoë Card", "/media/Zoë Card"},
        {"outside the basic plane", "/media/🐝", "/media/🐝"},
        {"empty", "", ""},
        {"null", nullptr, ""},
        {"host throws", "throw", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null path would make newHost pick the constructor without arguments, so an empty one
        // stands in and the object is replaced below.
        jobject host = newHost(kFullHost, c.hostPath != nullptr ? c.hostPath : "");
        if (c.hostPath == nullptr) {
            // The (String) constructor with a real null.
            JNIEnv* env = testjvm::env();
            env->DeleteLocalRef(host);
            jclass type = env->FindClass(kFullHost);
            host = env->NewObject(type, env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V"), nullptr);
            env->DeleteLocalRef(type);
        }
        // No destroy runs between the rows, so each init must replace the host of the row before.
        ASSERT_TRUE(SystemFunctionManager::getInstance()->init(testjvm::env(), host));
        EXPECT_EQ(STSystemFunction().getSdCardPath(), c.expected);
        EXPECT_FALSE(testjvm::env()->ExceptionCheck());
        testjvm::env()->DeleteLocalRef(host);
    }

    jobject host = newHost(kFullHost, "/sdcard");
    ASSERT_TRUE(SystemFunctionManager::getInstance()->init(testjvm::env(), host));
    STSystemFunction system;
    system.refreshDCIM("/sdcard/Mellivo/🐝 ü.jpg");
    size_t mark = LogRing::mark();
    system.refreshDCIM("/sdcard/Mellivo/throw.jpg");
    EXPECT_TRUE(LogRing::containsSince(mark, "SystemFunctionManager::refreshDCIM(): the host threw an exception"));
    EXPECT_FALSE(testjvm::env()->ExceptionCheck());
    // The call that threw left no record, and the one before it arrived with its four-byte
    // character intact.
    EXPECT_EQ(takeCalls(host), Lines{"refreshDCIM /sdcard/Mellivo/🐝 ü.jpg main"});
    testjvm::env()->DeleteLocalRef(host);
}

// Needs no fixture, because both conversions are static and are given the JNI interface directly.
TEST(ST_JNI_HelperStrings, Utf8BecomesRealUtf16AndBadBytesBecomeReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string utf8;
        jsize hostLength; // UTF-16 units on the host side
        std::string back;
    };
    // U+FFFD takes three bytes in UTF-8 but a single UTF-16 unit.
    const std::string replacement = "\xEF\xBF\xBD";
    // In the second row eight bytes become five units: Z, o, ë, space and €. Bad input differs in
    // its count: C0 AF gives two replacements, while ED A0 80 and F4 90 80 80 give one each. The
    // stray-byte text is split in two because \xFFb would be read as one escape.
    const Case cases[] = {
        {"ascii", "/sdcard/Mellivo/-12.jpg", 23, "/sdcard/Mellivo/-12.jpg"},
        {"two and three bytes", "Zo\xC3\xAB \xE2\x82\xAC", 5, "Zo\xC3\xAB \xE2\x82\xAC"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x90\x9D", 2, "\xF0\x9F\x90\x9D"},
        {"stray byte",
         "a\xFF"
         "b",
         3, "a" + replacement + "b"},
        {"cut short", "a\xC3", 2, "a" + replacement},
        {"overlong slash", "\xC0\xAF", 2, replacement + replacement},
        {"encoded surrogate", "\xED\xA0\x80", 1, replacement},
        {"beyond the last code point", "\xF4\x90\x80\x80", 1, replacement},
        {"empty", "", 0, ""},
    };
    JNIEnv* env = testjvm::env();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jstring text = ST_JNI_Helper::newString(env, c.utf8);
        ASSERT_NE(text, nullptr);
        // The length is checked apart from the round trip, which could still succeed if both
        // directions shared the same wrong encoding.
        EXPECT_EQ(env->GetStringLength(text), c.hostLength);
        EXPECT_EQ(ST_JNI_Helper::toUtf8(env, text), c.back);
        env->DeleteLocalRef(text);
    }
    EXPECT_EQ(ST_JNI_Helper::toUtf8(env, nullptr), "");
    // A lone surrogate from the host is not passed on as broken UTF-8.
    const jchar lone[] = {0x61, 0xD83D, 0x62};
    // 0xD83D is the first half of a surrogate pair and 0x62 is not a second half, so the middle
    // unit must come back as one replacement.
    jstring text = env->NewString(lone, 3);
    EXPECT_EQ(ST_JNI_Helper::toUtf8(env, text), "a" + replacement + "b");
    env->DeleteLocalRef(text);
}

// The worker does not attach itself, so the bridge has to do it before it can call the host. The
// thread name in the records shows that it did.
TEST_F(SystemFunctionBridge, AnotherThreadIsAttachedAsNativeThread)
{
    jobject host = newHost(kFullHost, "/sdcard");
    ASSERT_TRUE(SystemFunctionManager::getInstance()->init(testjvm::env(), host));
    std::string path;
    std::thread worker([&path] {
        STSystemFunction system;
        path = system.getSdCardPath();
        system.refreshDCIM(path + "/Mellivo/5.jpg");
        // A native thread attached to the JVM must detach before it ends.
        testjvm::vm()->DetachCurrentThread();
    });
    // Joining first makes it safe to read the path that the worker wrote.
    worker.join();
    EXPECT_EQ(path, "/sdcard");
    EXPECT_EQ(takeCalls(host), (Lines{"getSdCardPath NativeThread", "refreshDCIM /sdcard/Mellivo/5.jpg NativeThread"}));
    testjvm::env()->DeleteLocalRef(host);
}

// Here the JVM itself finds the entries by their exported names. A missing one throws on the call,
// which callVoid reports as a failure.
TEST_F(SystemFunctionBridge, TheSharedLibraryEntriesAreBoundByTheirNames)
{
    // The library must be loaded before any native method is called.
    ASSERT_TRUE(testjvm::callStaticWithString("org/mellivo/test/NativeLibrary", "load", MELLIVO_JNI_LIBRARY));
    jobject launch = newHost("com/common/android/LaunchActivity");
    jobject host = newHost(kFullHost, "/sdcard");
    callVoid(launch, "nativeInit");
    callVoid(host, "nativeInit");
    jweak weak = testjvm::env()->NewWeakGlobalRef(host);
    EXPECT_FALSE(collected(weak)) << "the library keeps the host object after its start-up";

    callVoid(host, "nativeDestroy");
    // This is the test's last strong reference. It can only go after nativeDestroy, which is
    // called on the object.
    testjvm::env()->DeleteLocalRef(host);
    EXPECT_TRUE(collected(weak)) << "the library's destroy lets the host object go";
    testjvm::env()->DeleteWeakGlobalRef(weak);
    callVoid(launch, "nativeFinalize");
    testjvm::env()->DeleteLocalRef(launch);
}

} // namespace
