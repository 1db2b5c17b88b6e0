// A shared library loaded at run time, its functions looked up by name.
#pragma once

#include <dlfcn.h>

namespace console {

class LoadedLibrary {
 public:
  // Loaded once and never unloaded: its threads' and handlers' code must stay mapped.
  explicit LoadedLibrary(const char* name) : handle_(dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {}

  bool loaded() const { return handle_ != nullptr; }
  // False once any function asked for was missing.
  bool complete() const { return handle_ != nullptr && complete_; }

  template <typename Function>
  void bind(Function*& function, const char* name) {
    function = handle_ != nullptr ? reinterpret_cast<Function*>(dlsym(handle_, name)) : nullptr;
    complete_ = complete_ && function != nullptr;
  }

 private:
  void* handle_;
  bool complete_ = true;
};

}  // namespace console
