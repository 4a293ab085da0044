// The receiver of a dialog's answer. Both answers do nothing by default, so a receiver
// overrides only the ones it needs. userData is what the dialog was created with.
#pragma once

class DialogCallback {
public:
    virtual ~DialogCallback() = default;

    virtual void onNegativeClick(void* userData) {}
    virtual void onPositiveClick(void* userData) {}
};
