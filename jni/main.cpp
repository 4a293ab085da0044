// The entries the host calls: the library load, which hands the host's virtual machine to the
// platform (the looping-sound bridge reaches the host through it, and the platform knows it runs
// as an Android application) and installs the Android services as the game's host services, and
// the start-up and shut-down of the system-functions bridge.
#include "Classes/util/HostServices.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "jni/utils/HostJNI.h"
#include "jni/utils/LoopSound.h"
#include "jni/utils/ST_JNI_Helper.h"
#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"
#include "jni/utils/ST_SystemFunction_Android/SystemFunctionManager.h"

#include <jni.h>

namespace {

constexpr const char* kTag = "from jni";
STSystemFunction s_deviceServices;

} // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved)
{
    HostJNI::setJavaVM(vm);
    engine::Application::setTargetPlatform(engine::Platform::Android);
    HostServices::installDeviceServices(&s_deviceServices);
    HostServices::installLoopSoundPlayer(LoopSound::getInstance());
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeInit(JNIEnv* env, jobject thiz)
{
    engine::logTagged(engine::LogLevel::Error, kTag, "%s",
                      "void Java_com_common_android_LaunchActivity_nativeInit(JNIEnv*, jobject)");
    ST_JNI_Helper::getInstance()->init(env);
}

JNIEXPORT void JNICALL Java_com_common_android_LaunchActivity_nativeFinalize(JNIEnv* env, jobject thiz)
{
    ST_JNI_Helper::destroyInstance();
}

JNIEXPORT void JNICALL Java_com_common_android_jni_STSystemFunction_nativeInit(JNIEnv* env, jobject thiz)
{
    engine::logTagged(engine::LogLevel::Error, kTag, "%s", "Java_com_common_android_jni_STSystemFunction_nativeInit");
    SystemFunctionManager::getInstance()->init(env, thiz);
}

JNIEXPORT void JNICALL Java_com_common_android_jni_STSystemFunction_nativeDestroy(JNIEnv* env, jobject thiz)
{
    SystemFunctionManager::getInstance()->destroy(env);
}

} // extern "C"
