// The fuzz target's seed corpus, replayed through the same rules in every test run, so a
// seed (or a fuzzer's find saved next to them) keeps guarding the decoder without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/decoder_invariants.h"

namespace {

namespace fs = std::filesystem;

TEST(KeyDecoderCorpus, EverySeedKeepsTheRulesEveryWay) {
  const fs::path corpus = fs::path(KAVOR_SOURCE_DIR) / "tests" / "fuzz" / "corpus";
  std::vector<fs::path> seeds;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  }
  ASSERT_GE(seeds.size(), 10u) << "the seed corpus in " << corpus << " is missing";

  for (const fs::path& seed : seeds) {
    std::ifstream in(seed, std::ios::binary);
    ASSERT_TRUE(in) << seed;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int way = 0; way < decoder_invariants::WayCount; ++way) {
      EXPECT_EQ(decoder_invariants::CheckDecoder(bytes, way), "")
          << seed.filename() << ": \"" << decoder_invariants::Escaped(bytes) << "\"";
    }
  }
}

// The rules must be able to fail: a decoder that hands out what no keyboard sends (here
// through table entries with such keys) is reported, not passed.
TEST(KeyDecoderCorpus, RulesCatchKeysNoKeyboardSends) {
  for (const std::string& bad :
       {std::string("ab"), std::string(2, '\0'), std::string("\0H\0", 3), std::string(1, '\0')}) {
    const std::vector<console::KeySequence> table = {{"\x1b[A", bad}};
    const std::string fault =
        decoder_invariants::CheckOneWay("x\x1b[Ay", table, console::InputEncoding::utf8);
    EXPECT_NE(fault.find("not a key string"), std::string::npos)
        << decoder_invariants::Escaped(bad) << ": " << fault;
  }
}

}  // namespace
