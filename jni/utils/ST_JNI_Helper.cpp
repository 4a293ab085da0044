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
    char threadName[] = "NativeThread";
    JavaVMAttachArgs arguments{JNI_VERSION_1_6, threadName, nullptr};
    JNIEnv* env = nullptr;
    // Attaching a thread that is attached already just returns its interface.
    if (m_pJavaVM->AttachCurrentThread(reinterpret_cast<void**>(&env), &arguments) != JNI_OK) {
        return nullptr;
    }
    return env;
}
