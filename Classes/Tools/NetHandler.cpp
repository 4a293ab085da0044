#include "Classes/Tools/NetHandler.h"

NetHandler::NetHandler() : ToolHandler(ToolKind::Net) {}

void NetHandler::setDelegate(NetHandlerDelegate* delegate)
{
    _setDelegate(delegate);
}
