// Keeps the host's virtual machine as the host's start-up entry hands it over, gives each
// calling thread its interface to it (attaching the thread on first use), and converts strings.
#pragma once

#include <jni.h>

#include <string>

class ST_JNI_Helper {
public:
    static ST_JNI_Helper* getInstance();
    // Deletes the instance (the host's finalize entry); a later getInstance() starts empty.
    static void destroyInstance();

    // Asks the calling interface for its virtual machine and keeps it; on failure logs
    // "get JavaVM Failed!" and returns false.
    bool init(JNIEnv* env);
    JavaVM* getJavaVM() const { return m_pJavaVM; }
    // The calling thread's interface (version 1.6, thread name "NativeThread"), or nullptr.
    JNIEnv* getJNIEnv();

    // A host string as UTF-8 ("" for null). The JVM's own "UTF" form is not UTF-8 for
    // characters outside the basic plane, so the conversion goes through UTF-16.
    static std::string toUtf8(JNIEnv* env, jstring text);
    // A new local host string from UTF-8 (bad bytes become U+FFFD); nullptr when out of memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    // Clears a pending host exception; true when there was one.
    static bool clearException(JNIEnv* env);

private:
    ST_JNI_Helper() = default;
    JavaVM* m_pJavaVM = nullptr;
};
