// The handler of scissors that cut away the spider web, snipping while the blades are over it.
// It tells a NetHandlerDelegate; the numbers of its work are its row in the tool handler table.
#pragma once

#include "Classes/Tools/ToolHandler.h"

class NetHandler : public ToolHandler {
public:
    NetHandler();
    void setDelegate(NetHandlerDelegate* delegate);
};
