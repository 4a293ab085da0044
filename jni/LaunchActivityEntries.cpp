// The launch activity's game-loop entries: where the files are, the drawing surface, every frame,
// the fingers, the back key and the activity going to the background and back. Each one forwards
// to the engine's host entries; the first surface installs the game as the application to launch.
#include "Classes/Scene/GameApplication.h"
#include "Classes/util/AlumnAdapter.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/host/HostEntries.h"

#include <jni.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A Java string as UTF-8; empty for null.
std::string toString(JNIEnv* env, jstring text)
{
    if (env == nullptr || text == nullptr) {
        return {};
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) {
        env->ExceptionClear();
        return {};
    }
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// The fingers of one touch event, copied out of the Java arrays.
struct TouchArrays {
    std::vector<int> ids;
    std::vector<float> xs;
    std::vector<float> ys;
};

// False (logged) when an array is missing. Arrays of different lengths keep the fingers all three
// describe, so a malformed event never reads past an array.
bool readTouches(JNIEnv* env, const char* phase, jintArray ids, jfloatArray xs, jfloatArray ys, TouchArrays& out)
{
    if (env == nullptr || ids == nullptr || xs == nullptr || ys == nullptr) {
        engine::log("LaunchActivity: touches %s without ids or positions; ignored", phase);
        return false;
    }
    jsize idCount = env->GetArrayLength(ids);
    jsize xCount = env->GetArrayLength(xs);
    jsize yCount = env->GetArrayLength(ys);
    jsize count = std::min(idCount, std::min(xCount, yCount));
    if (idCount != xCount || idCount != yCount) {
        engine::log("LaunchActivity: touches %s with %d ids, %d x and %d y; the first %d are used", phase,
                    static_cast<int>(idCount), static_cast<int>(xCount), static_cast<int>(yCount),
                    static_cast<int>(count));
    }
    out.ids.resize(static_cast<size_t>(count));
    out.xs.resize(static_cast<size_t>(count));
    out.ys.resize(static_cast<size_t>(count));
    if (count == 0) {
        return false;
    }
    static_assert(sizeof(jint) == sizeof(int) && sizeof(jfloat) == sizeof(float));
    env->GetIntArrayRegion(ids, 0, count, reinterpret_cast<jint*>(out.ids.data()));
    env->GetFloatArrayRegion(xs, 0, count, out.xs.data());
    env->GetFloatArrayRegion(ys, 0, count, out.ys.data());
    return true;
}

using TouchEntry = void (*)(int count, const int* ids, const float* xs, const float* ys);

void forwardTouches(JNIEnv* env, const char* phase, TouchEntry entry, jintArray ids, jfloatArray xs, jfloatArray ys)
{
    TouchArrays touches;
    if (!readTouches(env, phase, ids, xs, ys, touches)) {
        return;
    }
    entry(static_cast<int>(touches.ids.size()), touches.ids.data(), touches.xs.data(), touches.ys.data());
}

} // namespace

extern "C" {

// Empty folders keep what the platform chose.
JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeSetFolders(JNIEnv* env, jobject thiz,
                                                                               jstring assets, jstring writable,
                                                                               jstring externalStorage)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string assetRoot = toString(env, assets);
    std::string writablePath = toString(env, writable);
    std::string storagePath = toString(env, externalStorage);
    if (!assetRoot.empty()) {
        files->setAssetRoot(assetRoot);
    }
    if (!writablePath.empty()) {
        files->setWritablePath(writablePath);
    }
    if (!storagePath.empty()) {
        files->setExternalStoragePath(storagePath);
    }
    AlumnAdapter::removeLeftOvers();
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnSurfaceCreated(JNIEnv* env, jobject thiz,
                                                                                     jint width, jint height)
{
    if (engine::HostEntries::application() == nullptr) {
        GameApplication::installAsHostApplication();
    }
    engine::HostEntries::surfaceCreated(width, height);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnFrame(JNIEnv* env, jobject thiz, jfloat dt)
{
    engine::HostEntries::frame(dt);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnTouchesBegan(JNIEnv* env, jobject thiz,
                                                                                   jintArray ids, jfloatArray xs,
                                                                                   jfloatArray ys)
{
    forwardTouches(env, "began", &engine::HostEntries::touchesBegan, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnTouchesMoved(JNIEnv* env, jobject thiz,
                                                                                   jintArray ids, jfloatArray xs,
                                                                                   jfloatArray ys)
{
    forwardTouches(env, "moved", &engine::HostEntries::touchesMoved, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnTouchesEnded(JNIEnv* env, jobject thiz,
                                                                                   jintArray ids, jfloatArray xs,
                                                                                   jfloatArray ys)
{
    forwardTouches(env, "ended", &engine::HostEntries::touchesEnded, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnTouchesCancelled(JNIEnv* env, jobject thiz,
                                                                                       jintArray ids, jfloatArray xs,
                                                                                       jfloatArray ys)
{
    forwardTouches(env, "cancelled", &engine::HostEntries::touchesCancelled, ids, xs, ys);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnBack(JNIEnv* env, jobject thiz)
{
    engine::HostEntries::backKey();
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnPause(JNIEnv* env, jobject thiz)
{
    engine::HostEntries::enterBackground();
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeOnResume(JNIEnv* env, jobject thiz)
{
    engine::HostEntries::enterForeground();
}

} // extern "C"
