// The handler of an ice bag held on the feverish bee.
// It tells a IceBagHandlerDelegate; the numbers of its work are its row in the tool handler table.
#pragma once

#include "Classes/Tools/ToolHandler.h"

class IceBagHandler : public ToolHandler {
public:
    IceBagHandler();
    void setDelegate(IceBagHandlerDelegate* delegate);
};
