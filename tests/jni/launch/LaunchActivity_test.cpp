// The game as an Android host runs it: a JVM loads the JNI library, and the launch activity's
// native methods, resolved by the JVM by name, drive the launch, the frames, a finger, the back
// key and the trip to the background, drawing into an EGL context that the test made.
#include <gtest/gtest.h>

#include "TestJvm.h"
#include "support/EngineTestSupport.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 20.0f;

using Rgb = std::array<int, 3>;
using Calls = std::vector<std::string>;

int distance(const Rgb& a, const Rgb& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// What the surface shows, top row first.
struct Screen {
    std::vector<uint8_t> rgba;

    static Screen read()
    {
        Screen screen;
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        screen.rgba.resize(bottomUp.size());
        const size_t row = static_cast<size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y) {
            std::copy_n(&bottomUp[static_cast<size_t>(kHeight - 1 - y) * row], row, &screen.rgba[y * row]);
        }
        return screen;
    }
    Rgb at(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    double brightness() const
    {
        double sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        }
        return sum / (rgba.size() / 4);
    }
};

// The splash picture of the pack as RGB at a point, top row first.
Rgb splashPixel(SDL_Surface* picture, int x, int y)
{
    const uint8_t* p = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// The Java side of the host: the activity object and its native methods.
class Activity {
public:
    Activity()
    {
        JNIEnv* env = testjvm::env();
        m_class = static_cast<jclass>(env->NewGlobalRef(env->FindClass("com/common/android/LaunchActivity")));
        m_object = env->NewGlobalRef(env->AllocObject(m_class));
    }
    ~Activity()
    {
        testjvm::env()->DeleteGlobalRef(m_object);
        testjvm::env()->DeleteGlobalRef(m_class);
    }
    bool valid() const { return m_class != nullptr && m_object != nullptr; }

    void setFolders(const std::string& assets, const std::string& writable, const std::string& storage)
    {
        JNIEnv* env = testjvm::env();
        jstring a = env->NewStringUTF(assets.c_str());
        jstring w = env->NewStringUTF(writable.c_str());
        jstring s = env->NewStringUTF(storage.c_str());
        call("nativeSetFolders", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", a, w, s);
        env->DeleteLocalRef(a);
        env->DeleteLocalRef(w);
        env->DeleteLocalRef(s);
    }
    void surfaceCreated(int width, int height) { call("nativeOnSurfaceCreated", "(II)V", width, height); }
    void frames(float seconds)
    {
        for (float t = 0; t < seconds; t += kStep) {
            call("nativeOnFrame", "(F)V", static_cast<jdouble>(kStep));
        }
    }
    // One touch event: ids and pixel positions (y down); arrays of different lengths are malformed.
    void touches(const char* phase, std::vector<jint> ids, std::vector<jfloat> xs, std::vector<jfloat> ys)
    {
        JNIEnv* env = testjvm::env();
        jintArray idArray = env->NewIntArray(static_cast<jsize>(ids.size()));
        jfloatArray xArray = env->NewFloatArray(static_cast<jsize>(xs.size()));
        jfloatArray yArray = env->NewFloatArray(static_cast<jsize>(ys.size()));
        env->SetIntArrayRegion(idArray, 0, static_cast<jsize>(ids.size()), ids.data());
        env->SetFloatArrayRegion(xArray, 0, static_cast<jsize>(xs.size()), xs.data());
        env->SetFloatArrayRegion(yArray, 0, static_cast<jsize>(ys.size()), ys.data());
        call(phase, "([I[F[F)V", idArray, xArray, yArray);
        env->DeleteLocalRef(idArray);
        env->DeleteLocalRef(xArray);
        env->DeleteLocalRef(yArray);
    }
    void touchesWithoutArrays(const char* phase) { call(phase, "([I[F[F)V", nullptr, nullptr, nullptr); }
    void tap(float x, float y)
    {
        touches("nativeOnTouchesBegan", {3}, {x}, {y});
        touches("nativeOnTouchesEnded", {3}, {x}, {y});
    }
    void back() { call("nativeOnBack", "()V"); }
    void pause() { call("nativeOnPause", "()V"); }
    void resume() { call("nativeOnResume", "()V"); }

private:
    template<typename... Args>
    void call(const char* name, const char* signature, Args... args)
    {
        JNIEnv* env = testjvm::env();
        jmethodID method = env->GetMethodID(m_class, name, signature);
        ASSERT_NE(method, nullptr) << name << signature;
        env->CallVoidMethod(m_object, method, args...);
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << name << " threw (a native method the library does not export?)";
        }
    }

    jclass m_class = nullptr;
    jobject m_object = nullptr;
};

class LaunchActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine::test::ensureGL(kWidth, kHeight)) << "no offscreen GL context";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "storage");
        ASSERT_TRUE(testjvm::callStaticWithString("org/mellivo/test/NativeLibrary", "load", MELLIVO_JNI_LIBRARY));
        testjvm::takeLoopSoundCalls();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir = fs::temp_directory_path() / ("mellivo-launch-activity-" + std::to_string(getpid()));
};

TEST_F(LaunchActivityTest, TheNativeMethodsLaunchTheSplashThenHomeAndAnswerTheHost)
{
    static bool launched = false;
    if (launched) {
        GTEST_SKIP() << "the library launches the game once per process, and that was an earlier run";
    }
    launched = true;
    Activity activity;
    ASSERT_TRUE(activity.valid());
    activity.setFolders(MELLIVO_ASSET_DIR, (m_dir / "data").string(), (m_dir / "storage").string());
    activity.surfaceCreated(kWidth, kHeight);
    activity.frames(1.5f);

    // The splash has grown to fill the screen: the pack's own picture, point for point.
    SDL_Surface* loaded = IMG_Load(MELLIVO_ASSET_DIR "/UI/loading.png");
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* splash = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->w, kWidth);
    Screen shown = Screen::read();
    const std::array<int, 2> points[] = {{512, 384}, {200, 150}, {800, 600}, {300, 600}, {900, 100}};
    for (const auto& [x, y] : points) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_LT(distance(shown.at(x, y), splashPixel(splash, x, y)), 24);
    }
    SDL_FreeSurface(splash);

    // In the background the game stands still: the splash stays past its time.
    activity.pause();
    activity.frames(2.0f);
    EXPECT_LT(distance(Screen::read().at(300, 600), shown.at(300, 600)), 24);
    testjvm::takeLoopSoundCalls();

    // Back in the foreground the splash ends and home comes, with its looping sound on the host.
    activity.resume();
    activity.frames(4.5f);
    Screen home = Screen::read();
    EXPECT_GT(distance(home.at(300, 600), shown.at(300, 600)), 60) << "home is not the splash";
    Calls calls = testjvm::takeLoopSoundCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play Sounds/27_beesound.mp3 true main"), calls.end())
        << "the Android branch of the sound manager plays the home screen's loop on the host";

    // The back key asks whether to quit, which dims the screen; Cancel (a finger in pixels,
    // y down) closes it. Broken touch events before it are dropped without harm.
    activity.back();
    activity.frames(0.6f);
    EXPECT_LT(Screen::read().brightness(), home.brightness() * 0.8);
    activity.touchesWithoutArrays("nativeOnTouchesBegan");
    activity.touches("nativeOnTouchesBegan", {1, 2}, {10.0f}, {10.0f, 20.0f});
    activity.touches("nativeOnTouchesCancelled", {1}, {10.0f}, {10.0f});
    activity.touches("nativeOnTouchesEnded", {}, {}, {});
    activity.tap(622.0f, static_cast<float>(kHeight) - 264.0f);
    activity.frames(0.6f);
    EXPECT_GT(Screen::read().brightness(), home.brightness() * 0.9);

    // The surface is made again (the context was lost): everything is drawn as before.
    ASSERT_TRUE(engine::test::recreateGLContext());
    activity.surfaceCreated(kWidth, kHeight);
    activity.frames(0.2f);
    EXPECT_LT(distance(Screen::read().at(900, 700), home.at(900, 700)), 30);
}

} // namespace
