// The five steps of the care centre, in the order they are played.
#pragma once

enum CareRoleIssueType : int {
    kCareRoleIssueSticks = 0, // thorns pulled out with tweezers
    kCareRoleIssueHurt = 1,   // a wound covered with a band-aid
    kCareRoleIssueDust = 2,   // dust brushed off
    kCareRoleIssueDirty = 3,  // mud sprayed off
    kCareRoleIssueBugs = 4,   // germs picked off with tweezers
};

inline constexpr int kCareRoleIssueCount = 5;
