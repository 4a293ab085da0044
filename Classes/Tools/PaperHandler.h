// The handler of a wiping tool (tissue, duster or spray) rubbed over one mark until it has gone.
// It tells a PaperHandlerDelegate; the numbers of its work are its row in the tool handler table.
#pragma once

#include "Classes/Tools/ToolHandler.h"

class PaperHandler : public ToolHandler {
public:
    PaperHandler();
    void setDelegate(PaperHandlerDelegate* delegate);
};
