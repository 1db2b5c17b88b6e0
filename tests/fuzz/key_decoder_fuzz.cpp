// libFuzzer target for the key decoder: any bytes, split and timed as the bytes themselves
// say, must keep every rule of decoder_invariants.h. Built and run by scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/decoder_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // One way per input keeps the runs fast; the input's length picks it, so growing or
  // shrinking an input tries it the other ways too.
  const int way = static_cast<int>(size % decoder_invariants::WayCount);
  const std::string fault = decoder_invariants::CheckDecoder(bytes, way);
  if (!fault.empty()) {
    std::fprintf(stderr, "key decoder rule broken: %s\ninput: \"%s\"\n", fault.c_str(),
                 decoder_invariants::Escaped(bytes).c_str());
    std::abort();
  }
  return 0;
}
