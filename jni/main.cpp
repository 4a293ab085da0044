// The library-load entry: the host's virtual machine is handed to the platform, which from
// then on reaches the host's services through it and knows it runs as an Android application.
#include "engine/core/Application.h"
#include "jni/utils/HostJNI.h"

#include <jni.h>

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved)
{
    HostJNI::setJavaVM(vm);
    engine::Application::setTargetPlatform(engine::Platform::Android);
    return JNI_VERSION_1_4;
}
