/*
 * Makes static void calls into Java from native code. The virtual machine stored by setJavaVM is
 * shared by the calls here, so it has to be set first; until then getEnv logs and returns nullptr.
 * callStaticVoid fetches the thread's interface, then the class, the method and the string in that
 * order, gives up at the first that fails, and clears the exception that step left before it logs.
 */
#include "jni/utils/HostJNI.h"

#include "engine/base/Log.h"

namespace {

JavaVM* s_javaVM = nullptr;

void logError(const char* tag, const char* text)
{
    engine::logTagged(engine::LogLevel::Error, tag, "%s", text);
}

// A pending Java exception would poison every later call on this thread.
bool clearException(JNIEnv* env)
{
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

} // namespace

void HostJNI::setJavaVM(JavaVM* vm)
{
    s_javaVM = vm;
}

JavaVM* HostJNI::getJavaVM()
{
    return s_javaVM;
}

JNIEnv* HostJNI::getEnv(const char* tag)
{
    JavaVM* vm = s_javaVM;
    if (vm == nullptr) {
        logError(tag, "No environment: the host's virtual machine is not registered");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    // GetEnv only reports the thread's state and attaches nothing, so a purely native thread gets
    // JNI_EDETACHED at first and is attached in that case.
    switch (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4)) {
    case JNI_OK:
        return env;
    case JNI_EDETACHED:
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0 || env == nullptr) {
            logError(tag, "Failed to get the environment using AttachCurrentThread()");
            return nullptr;
        }
        return env;
    case JNI_EVERSION:
        logError(tag, "JNI interface version 1.4 not supported");
        [[fallthrough]];
    default:
        logError(tag, "Failed to get the environment using GetEnv()");
        return nullptr;
    }
}

bool HostJNI::callStaticVoid(const char* tag, const char* classPath, const char* method, const char* signature,
                             const std::string& path, bool withFlag, bool flag)
{
    JNIEnv* env = getEnv(tag);
    if (env == nullptr) {
        return false;
    }
    jclass hostClass = env->FindClass(classPath);
    if (hostClass == nullptr) {
        clearException(env);
        engine::logTagged(engine::LogLevel::Error, tag, "Failed to find class of %s", classPath);
        return false;
    }
    // The signature has to match the Java declaration exactly, return type included; a mismatch
    // fails just like a missing method.
    jmethodID methodId = env->GetStaticMethodID(hostClass, method, signature);
    if (methodId == nullptr) {
        clearException(env);
        engine::logTagged(engine::LogLevel::Error, tag, "Failed to find static method id of %s", method);
        env->DeleteLocalRef(hostClass);
        return false;
    }
    jstring hostPath = env->NewStringUTF(path.c_str());
    if (hostPath == nullptr) {
        clearException(env);
        engine::logTagged(engine::LogLevel::Error, tag, "Failed to make a host string for %s", method);
        env->DeleteLocalRef(hostClass);
        return false;
    }
    if (withFlag) {
        // These arguments travel as C varargs, which nobody checks against the signature, so
        // withFlag must be true exactly when the signature has a boolean after the string.
        env->CallStaticVoidMethod(hostClass, methodId, hostPath, static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
    } else {
        env->CallStaticVoidMethod(hostClass, methodId, hostPath);
    }
    bool threw = clearException(env);
    if (threw) {
        engine::logTagged(engine::LogLevel::Error, tag, "The host's %s threw an exception", method);
    }
    // A native thread that was attached has no Java frame to return to, so undeleted local
    // references would pile up with each call.
    env->DeleteLocalRef(hostPath);
    env->DeleteLocalRef(hostClass);
    return !threw;
}
