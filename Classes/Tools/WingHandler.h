// The handler of ointment spread over the hurt wing, leaving a trail behind the tube.
// It tells a WingHandlerDelegate; the numbers of its work are its row in the tool handler table.
#pragma once

#include "Classes/Tools/ToolHandler.h"

class WingHandler : public ToolHandler {
public:
    WingHandler();
    void setDelegate(WingHandlerDelegate* delegate);
};
