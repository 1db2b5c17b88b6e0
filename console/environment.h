// What the program learns from its environment, read through `variable`: getenv, or a
// stand-in for it in the tests.
#pragma once

#include <functional>

namespace console {

using EnvironmentLookup = std::function<const char*(const char*)>;

// A remote login: SSH names the session it opens in SSH_CONNECTION or SSH_TTY. A variable
// set to nothing counts as unset.
inline bool remoteLogin(const EnvironmentLookup& variable) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  return set(variable("SSH_CONNECTION")) || set(variable("SSH_TTY"));
}

}  // namespace console
