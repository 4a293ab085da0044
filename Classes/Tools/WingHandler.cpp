/*
 * Fixes the handler's kind to Wing and narrows its delegate's type.
 */
#include "Classes/Tools/WingHandler.h"

WingHandler::WingHandler() : ToolHandler(ToolKind::Wing) {}

void WingHandler::setDelegate(WingHandlerDelegate* delegate)
{
    _setDelegate(delegate);
}
