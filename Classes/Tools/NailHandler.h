// The handler of tweezers that pick off the marks on the bee one by one; each vanishes at the first touch.
// It tells a NailHandlerDelegate; the numbers of its work are its row in the tool handler table.
#pragma once

#include "Classes/Tools/ToolHandler.h"

class NailHandler : public ToolHandler {
public:
    NailHandler();
    void setDelegate(NailHandlerDelegate* delegate);
};
