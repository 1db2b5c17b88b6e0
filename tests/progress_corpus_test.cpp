// The progress reader's fuzz seeds, replayed through the same rule in every test run, so a
// seed (or a fuzzer's find saved next to them) keeps guarding the reader without libFuzzer;
// and the fuzz targets' list names only sources and seed folders that are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "learning/progress_format.h"
#include "tests/fuzz/progress_invariants.h"

namespace {

namespace fs = std::filesystem;

const fs::path FuzzFolder = fs::path(KAVOR_SOURCE_DIR) / "tests" / "fuzz";

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgressCorpus, EverySeedReadsWritesBackWholeAndReadsBackEqual) {
  std::vector<fs::path> seeds;
  for (const fs::directory_entry& entry : fs::directory_iterator(FuzzFolder / "progress_corpus")) {
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  }
  ASSERT_GE(seeds.size(), 8u) << "the seed corpus is missing";
  int whole = 0, damaged = 0;
  for (const fs::path& seed : seeds) {
    const std::string bytes = Contents(seed);
    EXPECT_EQ(progress_invariants::CheckReader(bytes), "") << seed.filename();
    const bool read = learning::ReadProgress(bytes).progress.has_value();
    whole += read;
    damaged += !read;
  }
  // The seeds reach both sides of the reader.
  EXPECT_GE(whole, 3);
  EXPECT_GE(damaged, 3);
}

// Each fuzz target's sources and seed folder, as tests/fuzz/CMakeLists.txt names them.
TEST(FuzzTargets, NameOnlyFilesThatAreThere) {
  const std::string list = Contents(FuzzFolder / "CMakeLists.txt");
  const std::regex target(R"(\nkavor_fuzz_target\((\w+)\s+SOURCES\s+([^)]*?)\s+CORPUS\s+(\S+))");
  int targets = 0;
  for (std::sregex_iterator at(list.begin(), list.end(), target), end; at != end; ++at) {
    ++targets;
    const std::string name = (*at)[1];
    std::istringstream sources((*at)[2].str());
    for (std::string source; sources >> source;) {
      EXPECT_TRUE(fs::is_regular_file(FuzzFolder / source)) << name << ": " << source;
    }
    const fs::path corpus = FuzzFolder / (*at)[3].str();
    EXPECT_TRUE(fs::is_directory(corpus) && !fs::is_empty(corpus)) << name << ": " << corpus;
  }
  EXPECT_GE(targets, 4) << "no target found in the list";
}

}  // namespace
