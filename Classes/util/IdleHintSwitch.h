// Whether the idle hints may show: on unless a parent switched them off, for good in the store
// (key "hints") or for one run from the host's command line.
#pragma once

class IdleHintSwitch {
public:
    static constexpr const char* kStoreKey = "hints";

    // The store's choice (on when never set), unless this run was told otherwise.
    static bool isOn();
    // Kept in the store across runs.
    static void setStoredOn(bool on);
    // For this run only, whatever the store says; the host calls it for --hints=off.
    static void setOffForThisRun(bool off);
};
