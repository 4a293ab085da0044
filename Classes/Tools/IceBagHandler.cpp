#include "Classes/Tools/IceBagHandler.h"

IceBagHandler::IceBagHandler() : ToolHandler(ToolKind::IceBag) {}

void IceBagHandler::setDelegate(IceBagHandlerDelegate* delegate)
{
    _setDelegate(delegate);
}
