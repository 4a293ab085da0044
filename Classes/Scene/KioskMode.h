// Kiosk mode: the game runs fullscreen and every way out of it (the quit question's YES, a close
// request, F11 out of fullscreen) first asks the parental gate. Chosen per run or kept in the store.
#pragma once

#include <functional>
#include <optional>

class KioskMode {
public:
    KioskMode() = delete;

    // The store's key for the lasting choice.
    static constexpr const char* kStoreKey = "kiosk_mode";

    // Decides the mode at start: `keep` (when given) is written to the store first; the mode is on
    // when this run asks for it or the store says so. Logs the mode and where it came from.
    static bool start(bool thisRun, std::optional<bool> keep);
    static bool isOn();
    // Runs proceed at once outside kiosk mode; in it, only after the gate was answered right.
    static void guardLeaving(std::function<void()> proceed);
};
