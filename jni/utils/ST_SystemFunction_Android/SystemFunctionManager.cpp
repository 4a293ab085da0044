/*
 * Keeps global references to a Java object and its class, with the handles of its methods, and
 * calls two of those methods by their place in a table. init has to succeed before either service
 * does anything; until then they log and return. The object reference is stored last, so isReady,
 * which tests it alone, also vouches for the class and the handles. Each service fetches the
 * calling thread's interface, makes its call, clears an exception the host threw, and frees its
 * local references.
 */
#include "jni/utils/ST_SystemFunction_Android/SystemFunctionManager.h"

#include "engine/base/Log.h"
#include "jni/utils/ST_JNI_Helper.h"

namespace {

constexpr const char* kTag = "from jni";

// One row of the lookup table: the name and signature handed to GetMethodID, and the line logged
// when that lookup fails.
struct HostMethod {
    const char* name;
    const char* signature;
    const char* failure;
};

// Every method the host object must offer, in the order they are looked up; the game calls
// only getSdCardPath and refreshDCIM, but a host without all of them is not used at all.
constexpr HostMethod kHostMethods[SystemFunctionManager::kHostMethodCount] = {
    {"sendMailByIntent", "(Ljava/lang/String;Ljava/lang/String;)V", "get Method SendEmail id Failed!"},
    {"popAlertDialog", "(Ljava/lang/String;)V", "get Method popAlertDialog id Failed!"},
    {"makeToast", "(Ljava/lang/String;)V", "get Method makeToast id Failed!"},
    {"showMoreGame", "()V", "get Method ShowMoreGame id Failed!"},
    {"go2MarketDetail", "(Ljava/lang/String;)V", "get MethodGo2MarketDetail id Failed!"},
    {"rating", "()V", "get MethodRating id Failed!"},
    {"contactUs", "()V", "get MethodContactUs id Failed!"},
    {"sendEmailAndAssetPic", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     "get MethodSendEmailAndAssetPic id Failed!"},
    {"sendEmailAndFilePic", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     "get MethodSendEmailAndFilePic id Failed!"},
    {"getSdCardPath", "()Ljava/lang/String;", "get MethodGetSdCardPath id Failed!"},
    {"checkNetworkAvailable", "()Z", "get MethodCheckNetworkAvailable id Failed!"},
    {"isTabletAvailable", "()Z", "get MethodIsTableAvailable id Failed!"},
    {"densityScale", "()F", "get MethodDensityScale id Failed!"},
    {"rating", "()V", "get MethodRateUs id Failed!"},
    {"newsBlast", "()V", "get MethodNewsBlast id Failed!"},
    {"endAnalytics", "()V", "get MethodEndAnalytics id Failed!"},
    {"refreshDCIM", "(Ljava/lang/String;)V", "get MethodRefreshDCIM id Failed!"},
};

// Positions in kHostMethods, counted from 0. A row inserted or moved above them shifts these
// numbers too; otherwise a different method would be called with the wrong arguments.
constexpr size_t kGetSdCardPath = 9;
constexpr size_t kRefreshDCIM = 16;

SystemFunctionManager* s_instance = nullptr;

void logError(const char* text)
{
    engine::logTagged(engine::LogLevel::Error, kTag, "%s", text);
}

} // namespace

SystemFunctionManager* SystemFunctionManager::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new SystemFunctionManager();
    }
    return s_instance;
}

bool SystemFunctionManager::init(JNIEnv* env, jobject hostObject)
{
    // Traces the entry into init; it does not report a failure.
    logError("bool SystemFunctionManager::init(JNIEnv*, jobject)");
    if (env == nullptr) {
        return false;
    }
    // A second start-up replaces the first host object.
    releaseAll(env);
    jclass hostClass = hostObject != nullptr ? env->GetObjectClass(hostObject) : nullptr;
    if (hostClass == nullptr) {
        ST_JNI_Helper::clearException(env);
        logError("get STSystemFunction class Failed!");
        return false;
    }
    // A local reference ends when the native call returns to Java, so the class is kept through a
    // global one that later calls and other threads can use.
    m_stSFClass = static_cast<jclass>(env->NewGlobalRef(hostClass));
    env->DeleteLocalRef(hostClass);
    if (m_stSFClass == nullptr) {
        ST_JNI_Helper::clearException(env);
        logError("get STSystemFunction class Failed!");
        return false;
    }
    // Handles are stored at the index of their table row, which is what kGetSdCardPath and
    // kRefreshDCIM rely on. One missing method undoes the whole start-up.
    for (size_t i = 0; i < kHostMethodCount; ++i) {
        m_methodIds[i] = env->GetMethodID(m_stSFClass, kHostMethods[i].name, kHostMethods[i].signature);
        if (m_methodIds[i] == nullptr) {
            // The lookup leaves NoSuchMethodError pending; the host should not see it.
            ST_JNI_Helper::clearException(env);
            logError(kHostMethods[i].failure);
            releaseAll(env);
            return false;
        }
    }
    // Comes after the lookups because isReady looks at this field only: a failure further up
    // leaves the services off.
    m_stSFJava = env->NewGlobalRef(hostObject);
    if (m_stSFJava == nullptr) {
        ST_JNI_Helper::clearException(env);
        logError("Cache stSFJava Failed!");
        releaseAll(env);
        return false;
    }
    return true;
}

// Copes with a half-finished init, since null references are skipped. Method handles are not
// references and need only be forgotten. Without an interface nothing can be deleted on the Java
// side, but the fields are emptied all the same.
void SystemFunctionManager::releaseAll(JNIEnv* env)
{
    if (env != nullptr) {
        if (m_stSFJava != nullptr) {
            env->DeleteGlobalRef(m_stSFJava);
        }
        if (m_stSFClass != nullptr) {
            env->DeleteGlobalRef(m_stSFClass);
        }
    }
    m_stSFJava = nullptr;
    m_stSFClass = nullptr;
    m_methodIds.fill(nullptr);
}

// The object deletes itself, so pointers obtained from getInstance earlier are dead afterwards.
void SystemFunctionManager::destroy(JNIEnv* env)
{
    if (env == nullptr) {
        env = ST_JNI_Helper::getInstance()->getJNIEnv();
    }
    if (env == nullptr && (m_stSFJava != nullptr || m_stSFClass != nullptr)) {
        logError("SystemFunctionManager::destroy(): no JNIEnv, the host references stay alive");
    }
    releaseAll(env);
    // Cleared before the delete so that getInstance makes a new object and does not hand out the
    // dead one.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    delete this;
}

std::string SystemFunctionManager::getSdCardPath()
{
    if (!isReady()) {
        logError("SystemFunctionManager::getSdCardPath() failed!");
        return "";
    }
    // An interface is valid only on its own thread, so it is fetched for each call and not kept in
    // a field.
    JNIEnv* env = ST_JNI_Helper::getInstance()->getJNIEnv();
    if (env == nullptr) {
        logError("SystemFunctionManager::getSdCardPath() failed! (no JNIEnv for this thread)");
        return "";
    }
    auto text = static_cast<jstring>(env->CallObjectMethod(m_stSFJava, m_methodIds[kGetSdCardPath]));
    // After a throw the returned value means nothing, so it is dropped and the result is the same
    // "" as for a null answer.
    if (ST_JNI_Helper::clearException(env)) {
        logError("SystemFunctionManager::getSdCardPath(): the host threw an exception");
        text = nullptr;
    }
    if (text == nullptr) {
        return "";
    }
    std::string path = ST_JNI_Helper::toUtf8(env, text);
    // The path has been copied by now, so the reference can go; on an attached native thread it
    // would otherwise stay until the thread detaches.
    env->DeleteLocalRef(text);
    return path;
}

void SystemFunctionManager::refreshDCIM(const std::string& path)
{
    if (!isReady()) {
        engine::logTagged(engine::LogLevel::Error, kTag, "SystemFunctionManager::%s() failed!", "refreshDCIM");
        return;
    }
    JNIEnv* env = ST_JNI_Helper::getInstance()->getJNIEnv();
    if (env == nullptr) {
        logError("SystemFunctionManager::refreshDCIM() failed! (no JNIEnv for this thread)");
        return;
    }
    engine::logTagged(engine::LogLevel::Error, kTag, "SystemFunctionManager::refreshDCIM(%s)", path.c_str());
    jstring hostPath = ST_JNI_Helper::newString(env, path);
    if (hostPath == nullptr) {
        logError("SystemFunctionManager::refreshDCIM(): cannot make the host string");
        return;
    }
    // The host method returns nothing, so an exception is the only sign of failure that can be
    // seen here, and it is logged but not passed on to the caller.
    env->CallVoidMethod(m_stSFJava, m_methodIds[kRefreshDCIM], hostPath);
    if (ST_JNI_Helper::clearException(env)) {
        logError("SystemFunctionManager::refreshDCIM(): the host threw an exception");
    }
    env->DeleteLocalRef(hostPath);
}
