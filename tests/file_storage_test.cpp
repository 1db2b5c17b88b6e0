// The terminal machine's store on a real folder: private files, replaced whole, appended,
// and a lock that another program keeping it cannot turn into a frozen game.
#include "terminal/file_storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Members are built in declaration order, so root_ must stay above folder_ and folder_ above
// storage_. The process id in the name keeps test programs running side by side out of each
// other's folders.
class FileStorageTest : public testing::Test {
 protected:
  FileStorageTest()
      : root_(fs::temp_directory_path() / ("kavor-file-storage-" + std::to_string(::getpid()))) {
    // Runs after storage_ is constructed, so each test begins with no folder on disk, even if an
    // earlier run with the same process id left one.
    fs::remove_all(root_);
  }
  ~FileStorageTest() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path folder_ = root_ / "state" / "kavor";
  console::FileStorage storage_{folder_};
};

// Appending must keep what replace wrote, a second replace must drop the first text, and appending
// to a missing file must create it.
TEST_F(FileStorageTest, TextsAreReplacedWholeAndAppendedInPrivateFiles) {
  EXPECT_FALSE(storage_.read("progress"));
  storage_.replace("progress", "one\n");
  storage_.append("progress", "two\n");
  storage_.replace("other", "x");
  storage_.replace("other", "y");
  EXPECT_EQ(storage_.read("progress"), "one\ntwo\n");
  EXPECT_EQ(storage_.read("other"), "y");
  storage_.append("journal", "new\n");
  EXPECT_EQ(storage_.read("journal"), "new\n");

  // Both levels are checked because the store has to create the parent as well as its own folder.
  for (const fs::path& folder : {root_ / "state", folder_}) {
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
        << "a new file left behind";
    EXPECT_EQ(entry.status().permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << entry.path();
  }
  EXPECT_EQ(storage_.describe("progress"), (folder_ / "progress").string());
}

TEST_F(FileStorageTest, ALockKeptByAnotherProgramIsGivenUpOnAfterAWhile) {
  int ran = 0;
  // This first run creates the lock file, which the open below needs because it passes no O_CREAT.
  storage_.exclusive([&] { ++ran; });
  // Another open of the lock file is another holder, as another process's would be.
  const int other = ::open((folder_ / "lock").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // The callback must not run without the lock, so ran stays at 1 here and reaches 2 only after
  // the other holder closes.
  EXPECT_THROW(storage_.exclusive([&] { ++ran; }), console::StorageError);
  ::close(other);
  storage_.exclusive([&] { ++ran; });
  EXPECT_EQ(ran, 2);
}

TEST_F(FileStorageTest, AListFileSaysWhyItCannotBeRead) {
  fs::create_directories(root_);
  const fs::path list = root_ / "les.txt";
  std::ofstream(list) << std::string(100, 'x');
  // The limit is inclusive: 100 bytes pass with a limit of 100, and the same file fails below with
  // 99.
  EXPECT_EQ(console::ReadTextFile(list, 100), std::string(100, 'x'));
  struct Case {
    fs::path file;
    std::size_t limit;
    std::string message;
  };
  const Case cases[] = {
      {root_ / "missing.txt", 100,
       "cannot read " + (root_ / "missing.txt").string() + ": No such file or directory"},
      {root_, 100, root_.string() + " is a folder, not a file"},
      {list, 99, list.string() + " is larger than 99 bytes"},
  };
  for (const Case& c : cases) {
    try {
      console::ReadTextFile(c.file, c.limit);
      ADD_FAILURE() << c.file << " was read";
    } catch (const console::StorageError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
