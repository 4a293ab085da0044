// Gives every finger on the glass (and the mouse) a small touch id of its own while it is down.
// SDL names fingers by large device ids; the engine wants small, distinct, reusable ones.
#pragma once

#include <cstdint>
#include <map>

namespace hosts {

class TouchIdMap {
public:
    // The id of a finger that goes down: the smallest id not in use.
    int press(int64_t finger);
    // The id of a finger that is down, or -1 when it is not known (a move that began elsewhere).
    int find(int64_t finger) const;
    // Frees the finger's id; returns it, or -1 when it was not down.
    int release(int64_t finger);
    bool empty() const { return m_ids.empty(); }

private:
    std::map<int64_t, int> m_ids;
};

} // namespace hosts
