// What the care centre hears from a patient screen: the step it showed is done.
#pragma once

#include "Classes/Care/CareRoleIssueType.h"

class CareRoleLayerDelegate {
public:
    virtual ~CareRoleLayerDelegate() = default;

    virtual void onCareGameDone(CareRoleIssueType type) = 0;
};
