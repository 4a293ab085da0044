// The one Java virtual machine of the JNI tests (a process can start only one), with the test's
// host classes on its class path, and a reader of the calls the host classes recorded.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace testjvm {

JavaVM* vm();
// The interface of the calling thread, which must be attached.
JNIEnv* env();
// The calls HostLoopSound has recorded since the last take ("play Sounds/a.mp3 true main").
std::vector<std::string> takeLoopSoundCalls();
// Calls a static void (String) method of a test class; false when it threw.
bool callStaticWithString(const char* classPath, const char* method, const std::string& argument);

} // namespace testjvm
