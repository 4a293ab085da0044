// Keeps the host's virtual machine as the host's start-up entry hands it over, and gives each
// calling thread its interface to it (attaching the thread on first use).
#pragma once

#include <jni.h>

class ST_JNI_Helper {
public:
    static ST_JNI_Helper* getInstance();
    // Deletes the instance (the host's finalize entry); a later getInstance() starts empty.
    static void destroyInstance();

    // Asks the calling interface for its virtual machine and keeps it; false (logged) on failure.
    bool init(JNIEnv* env);
    JavaVM* getJavaVM() const { return m_pJavaVM; }
    // The calling thread's interface (version 1.6, thread name "NativeThread"), or nullptr.
    JNIEnv* getJNIEnv();

private:
    ST_JNI_Helper() = default;
    JavaVM* m_pJavaVM = nullptr;
};
