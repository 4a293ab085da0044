#include "hosts/desktop/TouchIdMap.h"

#include <set>

namespace hosts {

int TouchIdMap::press(int64_t finger)
{
    auto known = m_ids.find(finger);
    if (known != m_ids.end()) {
        return known->second;
    }
    std::set<int> used;
    for (const auto& entry : m_ids) {
        used.insert(entry.second);
    }
    int id = 0;
    while (used.count(id) != 0) {
        ++id;
    }
    m_ids[finger] = id;
    return id;
}

int TouchIdMap::find(int64_t finger) const
{
    auto known = m_ids.find(finger);
    return known == m_ids.end() ? -1 : known->second;
}

int TouchIdMap::release(int64_t finger)
{
    auto known = m_ids.find(finger);
    if (known == m_ids.end()) {
        return -1;
    }
    int id = known->second;
    m_ids.erase(known);
    return id;
}

} // namespace hosts
