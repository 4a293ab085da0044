#include "Classes/Tools/NailHandler.h"

NailHandler::NailHandler() : ToolHandler(ToolKind::Nail) {}

void NailHandler::setDelegate(NailHandlerDelegate* delegate)
{
    _setDelegate(delegate);
}
