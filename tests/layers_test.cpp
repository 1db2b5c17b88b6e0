// The layers' rule, checked: the table of uses in CONTRIBUTING.md says which folders (or
// single headers) each folder's files may include, and every include of the source keeps
// to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/file_text.h"

namespace {

namespace fs = std::filesystem;

// Folders ("console") and single files ("shell/main.cpp"), each with what it may include:
// folders ("console") and single headers ("game/game_layout.h").
using UseTable = std::map<std::string, std::set<std::string>>;

// A name without a slash comes back whole, since find gives npos and substr then takes everything:
// "base/base.h" and "base" both give "base". CycleIn relies on this for uses that are already
// folders.
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.find('/'));
}

// The names in one cell of the table, in backticks; a folder loses its closing slash.
std::vector<std::string> NamesIn(const std::string& cell) {
  // Text outside backticks is ignored, so a cell may hold words or stray bars beside its names.
  static const std::regex name("`([^`]+)`");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator();
       ++it) {
    std::string text = (*it)[1];
    // Without its slash, "base/" is the same key as what FolderOf gives. From here on a slash
    // inside a name is the mark of a single file.
    if (text.ends_with('/')) text.pop_back();
    names.push_back(text);
  }
  return names;
}

// The rows under the header "| folder or file | may include |", up to the first line that
// is no row.
UseTable ReadUseTable(const std::string& markdown, std::vector<std::string>& faults) {
  static const std::regex header(R"(^\|\s*folder or file\s*\|\s*may include\s*\|\s*$)");
  UseTable table;
  std::istringstream in(markdown);
  std::string line;
  // The loop ends at the header or at the end of the text, and the state of the stream tells
  // which. A header on the last line without a line end still counts as found, because getline
  // then sets eof but not fail.
  while (std::getline(in, line) && !std::regex_match(line, header)) {
  }
  if (!in) {
    faults.push_back("no table \"| folder or file | may include |\"");
    return table;
  }
  std::getline(in, line);  // |---|---|
  while (std::getline(in, line) && line.starts_with('|')) {
    // The search starts at 1 because the row's own opening bar stands at 0. In "| `top/` | `base/`
    // |" middle is 9, so the first cell is the 8 characters after the opening bar.
    const std::size_t middle = line.find('|', 1);
    if (middle == std::string::npos) break;
    const std::vector<std::string> uses = NamesIn(line.substr(middle));
    for (const std::string& name : NamesIn(line.substr(1, middle - 1))) {
      // The row is made even when its uses are empty: "may include nothing" is a row with an empty
      // set, which differs from having no row. Two rows with the same name add up.
      table[name].insert(uses.begin(), uses.end());
    }
  }
  if (table.empty()) faults.push_back("the table of uses has no rows");
  return table;
}

std::string Listed(const std::set<std::string>& uses) {
  std::string text;
  for (const std::string& use : uses) {
    // The slash that NamesIn took off is put back for folders, while single headers are shown as
    // they are.
    text += (text.empty() ? "" : ", ") + use + (use.find('/') == std::string::npos ? "/" : "");
  }
  return text.empty() ? "nothing of another folder" : text;
}

// The C++ files under a folder, as paths from the root, in order.
std::set<std::string> SourcesIn(const fs::path& root, const std::string& folder) {
  std::set<std::string> files;
  // The iterator throws when the folder does not exist, so CheckLayers tests is_directory before
  // it calls this.
  for (auto it = fs::recursive_directory_iterator(root / folder);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "node_modules") {
      // This must come before the loop's increment, which is the step that would go down into the
      // folder.
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (it->is_regular_file() && (extension == ".cpp" || extension == ".h")) {
      // generic_string writes forward slashes on any platform, so these paths can be looked up as
      // keys of the table.
      files.insert(fs::relative(it->path(), root).generic_string());
    }
  }
  return files;
}

// Every fault of the source tree under `root` against the table: includes it does not
// allow, folders of the build without a row, rows that name what is gone.
std::vector<std::string> CheckLayers(const fs::path& root, const std::string& markdown) {
  std::vector<std::string> faults;
  const UseTable table = ReadUseTable(markdown, faults);
  // Going on with an empty table would report the folders of the build one by one as lacking a row
  // and bury the one fault that matters.
  if (table.empty()) return faults;

  for (const auto& [name, uses] : table) {
    if (!fs::exists(root / name)) faults.push_back("the table names " + name + ", which is gone");
    for (const std::string& use : uses) {
      if (!fs::exists(root / use)) {
        faults.push_back("the row of " + name + " names " + use + ", which is gone");
      }
    }
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    const std::string folder = entry.path().filename().string();
    // A folder counts as part of the build by its own CMakeLists.txt; one without it needs no row.
    if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt") &&
        !table.contains(folder)) {
      faults.push_back(folder + "/ is a folder of the build without a row in the table");
    }
  }

  // Includes in angle brackets do not match. The backslash before the last quote is needed: a
  // plain quote after the closing parenthesis would end the raw string there.
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& [folder, folderUses] : table) {
    // Rows of single files are passed over here and looked up below, when their folder is walked.
    // A folder that is gone was already reported above.
    if (folder.find('/') != std::string::npos || !fs::is_directory(root / folder)) continue;
    for (const std::string& file : SourcesIn(root, folder)) {
      // A file's own row adds to its folder's.
      const auto own = table.find(file);
      // This is a copy, so what one file may include besides does not leak to its neighbours: with
      // the test's table top/main.cpp gets base and tool, top/top.cpp base alone.
      std::set<std::string> uses = folderUses;
      if (own != table.end()) uses.insert(own->second.begin(), own->second.end());
      std::ifstream in(root / file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string header = match[1];
        // A header without a folder is found beside the file.
        if (header.find('/') == std::string::npos) continue;
        const std::string used = FolderOf(header);
        // A header passes if it is in the file's own folder, if its whole folder is allowed, or if
        // it is itself named. A row with `base/shared.h` therefore lets in that header but not
        // base/base.h.
        if (used == folder || uses.contains(used) || uses.contains(header)) continue;
        faults.push_back(file + ":" + std::to_string(number) + ": includes \"" + header +
                         "\", but " + (own != table.end() ? file : folder + "/") + " may include " +
                         Listed(uses));
      }
    }
  }
  return faults;
}

// A cycle of uses between folders, as "a -> b -> a", or empty.
std::string CycleIn(const UseTable& table) {
  std::map<std::string, std::set<std::string>> edges;
  for (const auto& [name, uses] : table) {
    for (const std::string& use : uses) {
      // Rows of files and folders are merged by folder, so a use by "c/two.cpp" counts as one by
      // c. Uses within a folder are left out, since they would look like a cycle of one.
      if (FolderOf(use) != FolderOf(name)) edges[FolderOf(name)].insert(FolderOf(use));
    }
  }
  // A folder not yet visited has no entry, and operator[] then gives 0.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string cycle;
  // A depth-first walk, in a std::function because the lambda has to call itself by name.
  const std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    // edges[folder] may add an empty entry for a folder that uses nothing. A std::map keeps its
    // iterators valid on insertion, so neither this loop nor the one over edges below is
    // disturbed.
    for (const std::string& next : edges[folder]) {
      if (state[next] == 1) {
        // The path may lead up to the cycle without being part of it, so the text starts where
        // `next` stands on the path.
        for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) {
          cycle += *at + " -> ";
        }
        cycle += next;
        return true;
      }
      if (state[next] == 0 && visit(next)) return true;
    }
    path.pop_back();
    // A folder that is done led to no cycle, so it need not be walked again when another folder
    // uses it.
    state[folder] = 2;
    return false;
  };
  for (const auto& [folder, uses] : edges) {
    if (state[folder] == 0 && visit(folder)) break;
  }
  return cycle;
}

std::string Contributing() {
  return test_files::FileText(fs::path(KAVOR_SOURCE_DIR) / "CONTRIBUTING.md");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Layers, EveryIncludeIsAUseTheTableAllows) {
  const std::vector<std::string> faults = CheckLayers(KAVOR_SOURCE_DIR, Contributing());
  EXPECT_TRUE(faults.empty()) << "CONTRIBUTING.md, the table of uses:\n" << Joined(faults);
}

TEST(Layers, TheUsesFormNoCycle) {
  std::vector<std::string> faults;
  const UseTable table = ReadUseTable(Contributing(), faults);
  // An empty table has no cycle either, so without this stop the test would pass on a table it
  // could not read.
  ASSERT_TRUE(faults.empty()) << Joined(faults);
  EXPECT_EQ(CycleIn(table), "");
}

// The check must be able to fail: a small tree with one include of each kind it refuses.
class LayersFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's tree.
    root_ =
        fs::temp_directory_path() / ("kavor-layers-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // The folders come first because an ofstream does not create them.
    for (const char* folder : {"base", "top", "tool", "loose"})
      fs::create_directories(root_ / folder);
    Write("base/CMakeLists.txt", "");
    Write("top/CMakeLists.txt", "");
    // The headers and main.cpp exist because the table names them or the tests include them; a
    // name in the table without its file would be a fault of its own.
    Write("base/base.h", "");
    Write("base/shared.h", "");
    Write("top/top.h", "");
    Write("top/main.cpp", "");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& file, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // CheckLayers reads it. An existing file is replaced.
    std::ofstream(root_ / file) << text;
  }

  fs::path root_;
};

// The row for `ignored/` stands after a line that is no row and must not be read; if it were, its
// missing folder would show up as a fault in the tests below.
constexpr const char* Table = R"(Some words.

| folder or file | may include |
|---|---|
| `base/` | |
| `top/` | `base/` |
| `top/main.cpp` | `tool/` |
| `tool/` | `base/shared.h` |
| `loose/` | |

After the table.
| `ignored/` | `top/` |
)";

TEST_F(LayersFixture, AllowedIncludesPass) {
  Write("top/top.cpp", "#include \"top/top.h\"\n#include \"base/base.h\"\n#include <vector>\n");
  Write("top/main.cpp", "#include \"tool/tool.h\"\n#include \"base/base.h\"\n");
  // Spaces around the # are allowed, and "local.h" names no folder, so it is not checked.
  Write("tool/tool.h", "  #  include \"base/shared.h\"\n#include \"local.h\"\n");
  EXPECT_EQ(Joined(CheckLayers(root_, Table)), "");
}

TEST_F(LayersFixture, RefusedIncludesAreNamedWithTheirLine) {
  Write("base/base.cpp", "#include \"base/base.h\"\n\n#include \"top/top.h\"\n");
  Write("tool/tool.cpp", "#include \"base/base.h\"\n");
  Write("top/top.cpp", "#include \"tool/tool.h\"\n");
  Write("top/main.cpp", "#include \"tool/tool.h\"\n#include \"loose/loose.h\"\n");
  EXPECT_EQ(Joined(CheckLayers(root_, Table)),
            "base/base.cpp:3: includes \"top/top.h\", but base/ may include nothing of "
            "another folder\n"
            "tool/tool.cpp:1: includes \"base/base.h\", but tool/ may include base/shared.h\n"
            "top/main.cpp:2: includes \"loose/loose.h\", but top/main.cpp may include base/, "
            "tool/\n"
            "top/top.cpp:1: includes \"tool/tool.h\", but top/ may include base/\n");
}

TEST_F(LayersFixture, FoldersWithoutARowAndRowsOfWhatIsGoneFail) {
  fs::create_directories(root_ / "extra");
  Write("extra/CMakeLists.txt", "");
  fs::remove_all(root_ / "loose");
  fs::remove(root_ / "base/shared.h");
  fs::remove(root_ / "top/main.cpp");
  // Faults of the rows come first, in the order of their names, and those of the folders after
  // them.
  EXPECT_EQ(Joined(CheckLayers(root_, Table)),
            "the table names loose, which is gone\n"
            "the row of tool names base/shared.h, which is gone\n"
            "the table names top/main.cpp, which is gone\n"
            "extra/ is a folder of the build without a row in the table\n");
  // The extra folder still lacks a row here, yet the missing table is the one fault told.
  EXPECT_EQ(Joined(CheckLayers(root_, "no table here\n")),
            "no table \"| folder or file | may include |\"\n");
}

TEST(Layers, ACycleIsFound) {
  const UseTable table{{"a", {"b"}}, {"b", {"c/one.h"}}, {"c", {}}, {"c/two.cpp", {"a"}}};
  // The edges are a to b, b to c through c/one.h, and c to a through c/two.cpp, so the cycle
  // appears only once files are merged into their folders.
  EXPECT_EQ(CycleIn(table), "a -> b -> c -> a");
  EXPECT_EQ(CycleIn({{"a", {"b"}}, {"b", {}}, {"a/x.cpp", {"b/y.h"}}}), "");
}

}  // namespace
