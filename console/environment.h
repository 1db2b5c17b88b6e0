// What the program learns from its environment, read through `variable`: getenv, or a
// stand-in for it in the tests.
#pragma once

#include <functional>

namespace console {

using EnvironmentLookup = std::function<const char*(const char*)>;

// A variable's value counts only where there is one: set to nothing is as unset.
inline bool isSet(const char* value) {
  return value != nullptr && *value != '\0';
}

// A remote login: SSH names the session it opens in SSH_CONNECTION or SSH_TTY.
inline bool remoteLogin(const EnvironmentLookup& variable) {
  return isSet(variable("SSH_CONNECTION")) || isSet(variable("SSH_TTY"));
}

}  // namespace console
