// libFuzzer target for the KVTML reader: any bytes read as a KVTML file must keep every
// rule of word_list_invariants.h. Built by the fuzz preset and run by scripts/fuzz.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/word_list_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string fault = word_list_invariants::CheckReader(bytes, "list.kvtml");
  if (!fault.empty()) {
    std::fprintf(stderr, "KVTML reader rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
