/*
 * Calls from C++ into a Java virtual machine living in the test process and checks what arrived
 * there through text records. LoopSound's calls go through HostJNI to a Java host class, which
 * notes the method, its arguments and the thread; takeLoopSoundCalls hands over those notes and
 * empties them. HostJNI's machine pointer is shared by the whole process, so the fixture sets it
 * before each test and clears it afterwards. Failures do not reach the caller, so they are looked
 * for in the log.
 */
#include <gtest/gtest.h>

#include "Classes/util/HostServices.h"
#include "TestJvm.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "jni/utils/HostJNI.h"
#include "jni/utils/LoopSound.h"
#include "jni/utils/ST_JNI_Helper.h"
#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"

#include <functional>
#include <thread>

// Declared by hand so that a test can call the entry which the virtual machine otherwise calls on
// loading the library. It must keep C linkage and this signature to link.
extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

using engine::LogRing;
using Calls = std::vector<std::string>;

class LoopSoundBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostJNI::setJavaVM(testjvm::vm());
        // Drops records left by an earlier test, as the checks compare the whole list.
        testjvm::takeLoopSoundCalls();
    }
    void TearDown() override { HostJNI::setJavaVM(nullptr); }
};

TEST_F(LoopSoundBridge, EachOperationCallsItsHostMethod)
{
    struct Case {
        const char* name;
        std::function<void(LoopSound*)> call;
        const char* recorded;
    };
    // A record holds the operation, the path, for play the loop flag, and last the thread's name.
    // The path with a space and a non-ASCII letter shows that text crosses into Java unchanged.
    const Case cases[] = {
        {"preload", [](LoopSound* l) { l->preloadLoopSound("Sounds/27_beesound.mp3"); },
         "preload Sounds/27_beesound.mp3 main"},
        {"play looping", [](LoopSound* l) { l->playLoopSound("Sounds/27_beesound.mp3", true); },
         "play Sounds/27_beesound.mp3 true main"},
        {"play once", [](LoopSound* l) { l->playLoopSound("Sounds/a b/ü.mp3", false); },
         "play Sounds/a b/ü.mp3 false main"},
        {"stop", [](LoopSound* l) { l->stopLoopSound("Sounds/27_beesound.mp3"); }, "stop Sounds/27_beesound.mp3 main"},
        {"unload", [](LoopSound* l) { l->unloadLoopSound("Sounds/27_beesound.mp3"); },
         "unload Sounds/27_beesound.mp3 main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(LoopSound::getInstance());
        EXPECT_EQ(testjvm::takeLoopSoundCalls(), Calls{c.recorded});
    }
}

TEST_F(LoopSoundBridge, ADetachedThreadIsAttachedAndStaysAttached)
{
    std::thread worker([] {
        LoopSound::getInstance()->stopLoopSound("Sounds/x.mp3");
        JNIEnv* env = nullptr;
        // GetEnv reports the state of a thread without attaching it, so JNI_OK proves that the
        // stop call attached this one and left it so.
        EXPECT_EQ(testjvm::vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4), JNI_OK);
        LoopSound::getInstance()->unloadLoopSound("Sounds/x.mp3");
        // A thread that was attached has to detach before it ends.
        testjvm::vm()->DetachCurrentThread();
    });
    worker.join();
    Calls calls = testjvm::takeLoopSoundCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Searching backwards from position 0 is a test for a beginning; the worker's name after it is
    // left open.
    EXPECT_EQ(calls[0].rfind("stop Sounds/x.mp3 ", 0), 0u);
    EXPECT_EQ(calls[1].rfind("unload Sounds/x.mp3 ", 0), 0u);
    EXPECT_EQ(calls[0].find(" main"), std::string::npos) << "recorded on the worker, not the main thread";
}

TEST_F(LoopSoundBridge, FailuresAreLoggedUnderTheTagAndSkipped)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* line;
    };
    // Each case names the one line it must log. A method is looked up by name and signature
    // together, so stopLoopSound with an extra Z is reported like a method that does not exist.
    const Case cases[] = {
        {"missing class",
         [] {
             HostJNI::callStaticVoid("libLoopSouund", "com/tarnwick/android_mellivo/Nothing", "stopLoopSound",
                                     "(Ljava/lang/String;)V", "a.mp3");
         },
         "Failed to find class of com/tarnwick/android_mellivo/Nothing"},
        {"missing method",
         [] {
             HostJNI::callStaticVoid("libLoopSouund", "com/tarnwick/android_mellivo/HostLoopSound", "rewindLoopSound",
                                     "(Ljava/lang/String;)V", "a.mp3");
         },
         "Failed to find static method id of rewindLoopSound"},
        {"wrong signature",
         [] {
             HostJNI::callStaticVoid("libLoopSouund", "com/tarnwick/android_mellivo/HostLoopSound", "stopLoopSound",
                                     "(Ljava/lang/String;Z)V", "a.mp3", true, true);
         },
         "Failed to find static method id of stopLoopSound"},
        {"host throws", [] { LoopSound::getInstance()->playLoopSound("throw/a.mp3", true); },
         "The host's playLoopSound threw an exception"},
        {"no virtual machine",
         [] {
             HostJNI::setJavaVM(nullptr);
             LoopSound::getInstance()->playLoopSound("Sounds/a.mp3", true);
             // Put back within the case, because the call after the loop needs the machine again.
             HostJNI::setJavaVM(testjvm::vm());
         },
         "No environment: the host's virtual machine is not registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t mark = LogRing::mark();
        c.call();
        // Only lines logged since the mark count, and the comparison is exact: one failure logs
        // one line and nothing more.
        EXPECT_EQ(LogRing::linesSince(mark), Calls{c.line});
        // With an exception pending, most further JNI calls are not allowed, so one failure would
        // spoil the calls after it.
        EXPECT_FALSE(testjvm::env()->ExceptionCheck()) << "no exception is left pending";
        EXPECT_TRUE(testjvm::takeLoopSoundCalls().empty());
    }
    // The bridge still works after every failure.
    LoopSound::getInstance()->preloadLoopSound("Sounds/b.mp3");
    EXPECT_EQ(testjvm::takeLoopSoundCalls(), Calls{"preload Sounds/b.mp3 main"});
}

TEST_F(LoopSoundBridge, LibraryLoadEntryKeepsTheMachineInstallsTheServicesAndAsksForVersionOnePointFour)
{
    // Undoes what SetUp registered and sets another platform, so the values checked after
    // JNI_OnLoad can only come from that call.
    HostJNI::setJavaVM(nullptr);
    engine::Application::setTargetPlatform(engine::Platform::Desktop);
    ASSERT_EQ(HostServices::loopSoundPlayer(), nullptr);
    // The cast gives null both for no device and for a device of another type, so either may be
    // installed before the load.
    ASSERT_EQ(dynamic_cast<STSystemFunction*>(HostServices::device()), nullptr);
    EXPECT_EQ(JNI_OnLoad(testjvm::vm(), nullptr), JNI_VERSION_1_4);
    EXPECT_EQ(HostJNI::getJavaVM(), testjvm::vm());
    EXPECT_EQ(engine::Application::getTargetPlatform(), engine::Platform::Android);
    EXPECT_EQ(HostServices::loopSoundPlayer(), LoopSound::getInstance());
    EXPECT_NE(dynamic_cast<STSystemFunction*>(HostServices::device()), nullptr);
    // TearDown clears only the machine, so the platform and both services are reset here for the
    // tests that follow.
    engine::Application::setTargetPlatform(engine::Platform::Desktop);
    HostServices::installLoopSoundPlayer(nullptr);
    HostServices::installDeviceServices(nullptr);
    // LoopSound is called directly, so the machine kept by JNI_OnLoad is enough for it even with
    // no player installed.
    LoopSound::getInstance()->stopLoopSound("Sounds/c.mp3");
    EXPECT_EQ(testjvm::takeLoopSoundCalls(), Calls{"stop Sounds/c.mp3 main"});
}

TEST_F(LoopSoundBridge, TheSharedLibraryLoadsIntoTheJvm)
{
    // The test above calls the load entry by hand; this one hands the built library's path to Java
    // and lets that side load it.
    EXPECT_TRUE(testjvm::callStaticWithString("org/mellivo/test/NativeLibrary", "load", MELLIVO_JNI_LIBRARY));
}

TEST(ST_JNI_HelperTest, KeepsTheMachineAndAttachesThreadsAsNativeThread)
{
    // The helper is a single shared instance, so one holding a machine from earlier use has to go
    // first.
    ST_JNI_Helper::destroyInstance();
    size_t mark = LogRing::mark();
    // The machine is taken from the environment passed in; with none, init fails and no
    // environment can be had later.
    EXPECT_FALSE(ST_JNI_Helper::getInstance()->init(nullptr));
    EXPECT_TRUE(LogRing::containsSince(mark, "get JavaVM Failed!"));
    EXPECT_EQ(ST_JNI_Helper::getInstance()->getJNIEnv(), nullptr);

    ASSERT_TRUE(ST_JNI_Helper::getInstance()->init(testjvm::env()));
    EXPECT_EQ(ST_JNI_Helper::getInstance()->getJavaVM(), testjvm::vm());
    EXPECT_EQ(ST_JNI_Helper::getInstance()->getJNIEnv(), testjvm::env()) << "the attached main thread";

    std::string name;
    // A failed ASSERT leaves only this lambda, with name still empty, so the comparison after the
    // join fails too.
    std::thread worker([&name] {
        JNIEnv* env = ST_JNI_Helper::getInstance()->getJNIEnv();
        ASSERT_NE(env, nullptr);
        // Asks Java for Thread.currentThread().getName(), which is the name the thread was given
        // on attaching.
        jclass thread = env->FindClass("java/lang/Thread");
        jobject current = env->CallStaticObjectMethod(
            thread, env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;"));
        ASSERT_FALSE(env->ExceptionCheck());
        auto text = static_cast<jstring>(
            env->CallObjectMethod(current, env->GetMethodID(thread, "getName", "()Ljava/lang/String;")));
        ASSERT_FALSE(env->ExceptionCheck());
        const char* chars = env->GetStringUTFChars(text, nullptr);
        // Copied before the release, after which the characters may no longer be read.
        name = chars;
        env->ReleaseStringUTFChars(text, chars);
        EXPECT_EQ(ST_JNI_Helper::getInstance()->getJNIEnv(), env) << "attaching again returns the same";
        testjvm::vm()->DetachCurrentThread();
    });
    worker.join();
    EXPECT_EQ(name, "NativeThread");

    ST_JNI_Helper::destroyInstance();
    EXPECT_EQ(ST_JNI_Helper::getInstance()->getJavaVM(), nullptr) << "a new instance starts empty";
}

} // namespace
