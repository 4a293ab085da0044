// Read-only views of a running program's state by name, for tests and headless scripts: a part
// publishes a reader, the headless host's "probe" command prints what it reads at that moment.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

class Probe {
public:
    using Reader = std::function<std::string()>;

    // Replaces a reader published under the same name.
    static void publish(const std::string& name, Reader reader);
    static void withdraw(const std::string& name);
    // What the reader gives now; nothing when no reader has that name.
    static std::optional<std::string> read(const std::string& name);
};

} // namespace engine
