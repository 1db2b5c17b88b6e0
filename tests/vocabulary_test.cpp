#include "vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vocabulary {
namespace {

// Code-page-437 umlauts, as stored.
constexpr char kAe = '\x8E';
constexpr char kOe = '\x99';
constexpr char kUe = '\x9A';

using Table = std::array<std::string, WordCount + 1>;

class VocabularyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadVocabulary(); }
};

// Indexes 1..WordCount whose word satisfies pred, in table order.
template <typename Pred>
std::vector<int> IndexesWhere(const Table& table, Pred pred) {
  std::vector<int> found;
  for (int i = 1; i <= WordCount; ++i)
    if (pred(table[i])) found.push_back(i);
  return found;
}

std::vector<std::string> WordsAt(const Table& table, const std::vector<int>& indexes) {
  std::vector<std::string> words;
  for (int i : indexes) words.push_back(table[i]);
  return words;
}

// A German word written with a, o, u in place of the umlauts, which the tables never hold in
// lower case.
std::string De(std::string_view ascii) {
  std::string word(ascii);
  for (char& c : word) {
    if (c == 'a') c = kAe;
    if (c == 'o') c = kOe;
    if (c == 'u') c = kUe;
  }
  return word;
}

bool Contains(const std::string& word, char c) {
  return word.find(c) != std::string::npos;
}

TEST_F(VocabularyTest, LoadsPairsInOrderDutchFirst) {
  ASSERT_EQ(VocabularyData.size(), 1468u);
  EXPECT_EQ(VocabularyData.front(), "AVOND");
  EXPECT_EQ(VocabularyData.back(), De("ZWoLF"));

  EXPECT_EQ(GermanWords[1], "ABEND");
  EXPECT_EQ(DutchWords[1], "AVOND");
  EXPECT_EQ(GermanWords[WordCount], De("ZWoLF"));
  EXPECT_EQ(DutchWords[WordCount], "TWAALF");
  EXPECT_TRUE(GermanWords[0].empty());
  EXPECT_TRUE(DutchWords[0].empty());

  // Every string is taken exactly once and lands in its own slot.
  for (int i = 1; i <= WordCount; ++i) {
    const auto at = static_cast<std::size_t>(2 * i);
    ASSERT_EQ(DutchWords[i], VocabularyData[at - 2]) << "index " << i;
    ASSERT_EQ(GermanWords[i], VocabularyData[at - 1]) << "index " << i;
  }
}

TEST_F(VocabularyTest, ReloadOverwritesEveryWordButLeavesIndexZero) {
  GermanWords[0] = DutchWords[0] = "SENTINEL";
  GermanWords[1] = DutchWords[WordCount] = "STALE";
  LoadVocabulary();
  EXPECT_EQ(GermanWords[0], "SENTINEL");
  EXPECT_EQ(DutchWords[0], "SENTINEL");
  EXPECT_EQ(GermanWords[1], "ABEND");
  EXPECT_EQ(DutchWords[WordCount], "TWAALF");
  GermanWords[0].clear();
  DutchWords[0].clear();
}

TEST_F(VocabularyTest, UmlautsAreSingleBytes) {
  EXPECT_EQ(GermanWords[11], De("aHNLICH"));
  EXPECT_EQ(GermanWords[11].size(), 7u);
  EXPECT_EQ(GermanWords[11][0], kAe);
  EXPECT_EQ(GermanWords[WordCount].size(), 5u);
}

TEST_F(VocabularyTest, UmlautCounts) {
  const struct {
    const char* name;
    char byte;
    std::size_t words;
  } cases[] = {{"Ae", kAe, 39}, {"Oe", kOe, 24}, {"Ue", kUe, 49}};
  for (const auto& c : cases) {
    EXPECT_EQ(IndexesWhere(GermanWords, [&](const auto& w) { return Contains(w, c.byte); }).size(),
              c.words)
        << c.name;
  }
  const auto withUmlaut = IndexesWhere(GermanWords, [](const std::string& w) {
    return Contains(w, kAe) || Contains(w, kOe) || Contains(w, kUe);
  });
  EXPECT_EQ(withUmlaut.size(), 112u);
}

// The letter sets also rule out any other byte above 0x7F (so no sharp s), lower case,
// spaces, hyphens and digits.
TEST_F(VocabularyTest, EveryWordUsesOnlyItsLanguagesLetters) {
  const auto germanLetter = [](char c) {
    return (c >= 'A' && c <= 'Z' && c != 'X' && c != 'Y') || c == kAe || c == kOe || c == kUe;
  };
  const auto dutchLetter = [](char c) { return c >= 'A' && c <= 'Z' && c != 'Y'; };
  for (int i = 1; i <= WordCount; ++i) {
    EXPECT_TRUE(std::ranges::all_of(GermanWords[i], germanLetter)) << i << " " << GermanWords[i];
    EXPECT_TRUE(std::ranges::all_of(DutchWords[i], dutchLetter)) << i << " " << DutchWords[i];
  }
}

TEST_F(VocabularyTest, WordLengths) {
  const auto lengthIs = [](std::size_t n) {
    return [n](const std::string& w) { return w.size() == n; };
  };
  const auto outside = [](std::size_t lo, std::size_t hi) {
    return [lo, hi](const std::string& w) { return w.size() < lo || w.size() > hi; };
  };
  EXPECT_TRUE(IndexesWhere(GermanWords, outside(3, 13)).empty());
  EXPECT_TRUE(IndexesWhere(DutchWords, outside(3, 14)).empty());

  using Words = std::vector<std::string>;
  EXPECT_EQ(WordsAt(GermanWords, IndexesWhere(GermanWords, lengthIs(3))),
            (Words{"ART", "AST", De("BaR"), "EHE", "HEU", "MAI", "MAN", "ORT", "RAD", "TOR", "UHR",
                   "UNS", "WUT", "ZUG"}));
  EXPECT_EQ(WordsAt(GermanWords, IndexesWhere(GermanWords, lengthIs(13))),
            (Words{"BUCHSTABIEREN", "UNVERMEIDLICH", "VIERTELSTUNDE"}));

  const auto longestDutch = IndexesWhere(DutchWords, lengthIs(14));
  EXPECT_EQ(WordsAt(DutchWords, longestDutch),
            (Words{"OVEREENKOMSTIG", "TENTOONSTELLEN", "AARDRIJKSKUNDE", "ONVERMIJDELIJK"}));
  EXPECT_EQ(WordsAt(GermanWords, longestDutch),
            (Words{De("aHNLICH"), "AUSSTELLEN", "ERDKUNDE", "UNVERMEIDLICH"}));

  const auto shortDutch = IndexesWhere(DutchWords, lengthIs(3));
  ASSERT_EQ(shortDutch.size(), 33u);
  EXPECT_EQ(DutchWords[shortDutch.front()], "AAP");
  EXPECT_EQ(GermanWords[shortDutch.front()], "AFFE");
}

TEST_F(VocabularyTest, DutchIjIsTwoLetters) {
  EXPECT_EQ(IndexesWhere(DutchWords, [](const auto& w) { return w.find("IJ") != w.npos; }).size(),
            55u);
}

TEST_F(VocabularyTest, NoGermanWordOrPairRepeats) {
  std::set<std::string> german;
  std::set<std::pair<std::string, std::string>> pairs;
  for (int i = 1; i <= WordCount; ++i) {
    EXPECT_TRUE(german.insert(GermanWords[i]).second) << GermanWords[i] << " at " << i;
    pairs.emplace(GermanWords[i], DutchWords[i]);
  }
  EXPECT_EQ(pairs.size(), static_cast<std::size_t>(WordCount));
}

// Initials run A to Z with umlauts filed under their vowel; GUTSCHEIN, among the H words, is
// the one step back. A pair pasted out of place would add another.
TEST_F(VocabularyTest, GermanInitialsRunAToZ) {
  const auto initial = [](const std::string& w) {
    switch (w[0]) {
      case kAe:
        return 'A';
      case kOe:
        return 'O';
      case kUe:
        return 'U';
      default:
        return w[0];
    }
  };
  std::vector<std::string> stepsBack;
  for (int i = 2; i <= WordCount; ++i)
    if (initial(GermanWords[i]) < initial(GermanWords[i - 1])) stepsBack.push_back(GermanWords[i]);
  EXPECT_EQ(stepsBack, std::vector<std::string>{"GUTSCHEIN"});
}

// KOPEN is kaufen alone since HOFFEN was corrected to HOPEN.
TEST_F(VocabularyTest, DutchWordsSharedBySeveralGermanWords) {
  using Uses = std::vector<std::pair<int, std::string>>;
  const std::map<std::string, Uses> expected = {
      {"HELLING", {{2, "ABHANG"}, {222, De("GEFaLLE")}, {266, "HANG"}}},
      {"RUILEN", {{51, "AUSTAUSCHEN"}, {579, "TAUSCHEN"}}},
      {"KWAAD", {{105, De("BoSE")}, {599, De("uBEL")}}},
      {"DUUR", {{126, "DAUER"}, {584, "TEUER"}}},
      {"GELIJK", {{142, "EGAL"}, {247, "GLEICH"}}},
      {"TOEGANG", {{151, "EINTRITT"}, {728, "ZUTRITT"}}},
      {"VAKANTIE", {{193, "FERIEN"}, {631, "URLAUB"}}},
      {"GAREN", {{217, "GARN"}, {731, "ZWIRN"}}},
      {"SPOOR", {{253, "GLEIS"}, {553, "SPUR"}}},
      {"HELDER", {{275, "HELL"}, {322, "KLAR"}}},
      {"GRATIS", {{340, "KOSTENLOS"}, {612, "UMSONST"}}},
      {"ONLANGS", {{352, De("KuRZLICH")}, {416, "NEULICH"}}},
      {"ZACHT", {{363, "LEISE"}, {687, "WEICH"}}},
      {"PLAATS", {{430, "ORT"}, {558, "STELLE"}}},
      {"STAP", {{518, "SCHRITT"}, {594, "TRITT"}}},
      {"ONDERSTEUNEN", {{571, De("STuTZEN")}, {630, De("UNTERSTuTZEN")}}},
      {"ONGELUK", {{615, "UNFALL"}, {619, De("UNGLuCK")}}},
      {"DOEL", {{717, "ZIEL"}, {729, "ZWECK"}}},
  };
  std::map<std::string, Uses> shared;
  for (int i = 1; i <= WordCount; ++i) shared[DutchWords[i]].emplace_back(i, GermanWords[i]);
  std::erase_if(shared, [](const auto& entry) { return entry.second.size() < 2; });
  EXPECT_EQ(shared, expected);
}

// Five pairs of the original list were wrong for a learner: one who typed the right Dutch word
// got FOUT. Each stands corrected at its place, and the wrong word is gone from the list
// (KOPEN stays, for KAUFEN alone).
TEST_F(VocabularyTest, TheFiveCorrectedPairs) {
  const struct {
    int pair;
    const char *german, *dutch, *wrong;
  } corrections[] = {
      {28, "ANSTALT", "INRICHTING", "FATSOEN"},    // fatsoen is Anstand
      {283, "HOFFEN", "HOPEN", "KOPEN"},           // kopen is kaufen, pair 316
      {417, "NICKEN", "KNIKKEN", "KNIK"},          // the verb, as every other verb
      {450, "PILZ", "PADDENSTOEL", "PADDESTOEL"},  // spelling since 1995
      {575, "TANNE", "DENNENBOOM", "DENNEBOOM"},   // spelling since 1995
  };
  for (const auto& c : corrections) {
    EXPECT_EQ(GermanWords[c.pair], c.german) << "pair " << c.pair;
    EXPECT_EQ(DutchWords[c.pair], c.dutch) << "pair " << c.pair;
    const auto left = IndexesWhere(DutchWords, [&](const auto& w) { return w == c.wrong; });
    EXPECT_EQ(left, c.pair == 283 ? std::vector<int>{316} : std::vector<int>{}) << c.wrong;
  }
}

}  // namespace
}  // namespace vocabulary
