#include "Classes/Tools/PaperHandler.h"

PaperHandler::PaperHandler() : ToolHandler(ToolKind::Paper) {}

void PaperHandler::setDelegate(PaperHandlerDelegate* delegate)
{
    _setDelegate(delegate);
}
