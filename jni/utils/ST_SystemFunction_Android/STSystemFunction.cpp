/*
 * Answers the storage path and hands gallery refreshes to the SystemFunctionManager singleton; the
 * remaining three operations have empty bodies.
 */
#include "jni/utils/ST_SystemFunction_Android/STSystemFunction.h"

#include "engine/base/FileUtils.h"
#include "jni/utils/ST_SystemFunction_Android/SystemFunctionManager.h"

std::string STSystemFunction::getSdCardPath()
{
    const std::string& chosen = engine::FileUtils::getInstance()->getExternalStoragePath();
    // A directory set on the file utilities saves the call into Java; the host's own answer may
    // still be empty.
    if (!chosen.empty()) {
        return chosen;
    }
    return SystemFunctionManager::getInstance()->getSdCardPath();
}

void STSystemFunction::refreshDCIM(const std::string& path)
{
    SystemFunctionManager::getInstance()->refreshDCIM(path);
}

void STSystemFunction::makeToast(const std::string& message) {}

void STSystemFunction::goToPrivacy() {}

void STSystemFunction::saveImage(const std::string& path, engine::Ref* target, const std::function<void(bool)>& handler)
{
}
