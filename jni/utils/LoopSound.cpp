/*
 * Passes four sound requests to static methods of one Java class through HostJNI::callStaticVoid,
 * whose result is dropped, so callers don't learn that a call failed.
 */
#include "jni/utils/LoopSound.h"

#include "jni/utils/HostJNI.h"

namespace {

constexpr const char* kTag = "libLoopSouund";
constexpr const char* kHostClass = "com/tarnwick/android_mellivo/HostLoopSound";
constexpr const char* kPathOnly = "(Ljava/lang/String;)V";
// The Z is a Java boolean, so this signature goes with withFlag set to true; the one above goes
// with the default, false.
constexpr const char* kPathAndFlag = "(Ljava/lang/String;Z)V";

} // namespace

LoopSound* LoopSound::getInstance()
{
    static LoopSound instance;
    return &instance;
}

void LoopSound::preloadLoopSound(const std::string& path)
{
    HostJNI::callStaticVoid(kTag, kHostClass, "preloadLoopSounds", kPathOnly, path);
}

void LoopSound::unloadLoopSound(const std::string& path)
{
    HostJNI::callStaticVoid(kTag, kHostClass, "unloadLoopSounds", kPathOnly, path);
}

void LoopSound::playLoopSound(const std::string& path, bool loop)
{
    HostJNI::callStaticVoid(kTag, kHostClass, "playLoopSound", kPathAndFlag, path, true, loop);
}

void LoopSound::stopLoopSound(const std::string& path)
{
    HostJNI::callStaticVoid(kTag, kHostClass, "stopLoopSound", kPathOnly, path);
}
