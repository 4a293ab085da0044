// Told when a scroll view's content moves. Does nothing by default.
#pragma once

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
};

} // namespace engine
