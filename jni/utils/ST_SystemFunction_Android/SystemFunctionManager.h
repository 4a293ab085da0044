// The game's side of the host's system-functions object: it keeps the host object and the
// handles of its methods, and calls the two services the game needs (storage path, gallery).
#pragma once

#include <jni.h>

#include <array>
#include <cstddef>
#include <string>

class SystemFunctionManager {
public:
    static constexpr size_t kHostMethodCount = 17;

    // The process-wide instance; a new, empty one after destroy().
    static SystemFunctionManager* getInstance();

    // Start-up with the host object: looks up every host method in order. On the first one
    // missing, logs its line and keeps nothing. True when the services are ready.
    bool init(JNIEnv* env, jobject hostObject);
    // Releases the kept references (through env, else the calling thread's interface) and
    // deletes the instance.
    void destroy(JNIEnv* env = nullptr);
    bool isReady() const { return m_stSFJava != nullptr; }

    // The host's external storage directory, or "" when not ready or the host gives none.
    std::string getSdCardPath();
    // Asks the host to add the file to the picture gallery; skipped (logged) when not ready.
    void refreshDCIM(const std::string& path);

private:
    SystemFunctionManager() = default;
    ~SystemFunctionManager() = default;
    void releaseAll(JNIEnv* env);

    jclass m_stSFClass = nullptr;
    jobject m_stSFJava = nullptr;
    // In the order the host methods are looked up (the table in the .cpp).
    std::array<jmethodID, kHostMethodCount> m_methodIds{};
};
