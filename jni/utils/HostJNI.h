// The host's Java virtual machine as the platform keeps it (handed over when the library is
// loaded), and the one kind of host call the bridges make: a static void method of a host class.
#pragma once

#include <jni.h>

#include <string>

class HostJNI {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's interface at version 1.4, attaching the thread when it is not yet.
    // nullptr on failure, with one line logged under the tag.
    static JNIEnv* getEnv(const char* tag);

    // Calls the static method `method` of `classPath` with the path (and the flag when the
    // signature takes one). Failures are logged under the tag and skipped; true when called.
    static bool callStaticVoid(const char* tag, const char* classPath, const char* method, const char* signature,
                               const std::string& path, bool withFlag = false, bool flag = false);
};
