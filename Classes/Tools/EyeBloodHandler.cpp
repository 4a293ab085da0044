#include "Classes/Tools/EyeBloodHandler.h"

EyeBloodHandler::EyeBloodHandler() : ToolHandler(ToolKind::EyeBlood) {}

void EyeBloodHandler::setDelegate(EyeBloodHandlerDelegate* delegate)
{
    _setDelegate(delegate);
}
