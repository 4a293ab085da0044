// The receiver of a press on the button bar: it reads the pressed button's tag and adds its
// screen's own reaction. Nothing by default, so a screen overrides it only when it needs to.
#pragma once

namespace engine {
class Node;
}

class ButtonsDelegate {
public:
    virtual ~ButtonsDelegate() = default;

    virtual void onButtonClicked(engine::Node* node) {}
};
