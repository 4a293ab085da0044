// The library-load entry: the host's virtual machine is handed to the platform, which from
// then on reaches the host's services through it.
#include "jni/utils/HostJNI.h"

#include <jni.h>

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved)
{
    HostJNI::setJavaVM(vm);
    return JNI_VERSION_1_4;
}
