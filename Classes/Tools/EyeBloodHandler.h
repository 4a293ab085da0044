// The handler of eye drops let fall on the blood-shot eye.
// It tells a EyeBloodHandlerDelegate; the numbers of its work are its row in the tool handler table.
#pragma once

#include "Classes/Tools/ToolHandler.h"

class EyeBloodHandler : public ToolHandler {
public:
    EyeBloodHandler();
    void setDelegate(EyeBloodHandlerDelegate* delegate);
};
