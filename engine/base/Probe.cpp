/*
 * Keeps a table of functions by name and runs one only when its name is read, so nothing is
 * cached.
 */
#include "engine/base/Probe.h"

#include <map>

namespace engine {

namespace {

std::map<std::string, Probe::Reader>& readers()
{
    static std::map<std::string, Probe::Reader> table;
    return table;
}

} // namespace

void Probe::publish(const std::string& name, Reader reader)
{
    readers()[name] = std::move(reader);
}

void Probe::withdraw(const std::string& name)
{
    readers().erase(name);
}

std::optional<std::string> Probe::read(const std::string& name)
{
    auto found = readers().find(name);
    // Calling an empty std::function would throw, so one is treated like a missing name.
    if (found == readers().end() || !found->second) {
        return std::nullopt;
    }
    return found->second();
}

} // namespace engine
