// libFuzzer target for the progress reader: any bytes must keep the rule of
// progress_invariants.h. Built by the fuzz preset and run by scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/progress_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string fault = progress_invariants::CheckReader(bytes);
  if (!fault.empty()) {
    std::fprintf(stderr, "progress reader rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
