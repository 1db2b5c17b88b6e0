// The terminal machine's store on a real folder: private files, replaced whole, appended,
// a lock that another program keeping it cannot turn into a frozen game, and nothing taken
// on trust: no link followed, no FIFO or device waited on, no file read without a bound,
// nothing of another user's used.
#include "terminal/file_storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "learning/progress_format.h"
#include "learning/progress_store.h"
#include "terminal/text_file.h"
#include "tests/file_text.h"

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

TEST_F(FileStorageTest, TextsAreReplacedWholeAndAppendedInPrivateFiles) {
  EXPECT_FALSE(storage_.read("progress"));
  storage_.replace("progress", "one\n");
  storage_.append("progress", "two\n");
  storage_.replace("other", "x");
  // A reader that has the old text open keeps reading it whole: the new one is another file.
  std::ifstream old(folder_ / "other");
  storage_.replace("other", "y");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "x") << "written in place";
  EXPECT_EQ(storage_.read("progress"), "one\ntwo\n");
  EXPECT_EQ(storage_.read("other"), "y");
  storage_.append("journal", "new\n");
  EXPECT_EQ(storage_.read("journal"), "new\n");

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
  storage_.exclusive([&] { ++ran; });
  // Another open of the lock file is another holder, as another process's would be.
  const int other = ::open((folder_ / "lock").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_THROW(storage_.exclusive([&] { ++ran; }), console::StorageError);
  // Asked not to wait, it runs nothing and says so at once.
  EXPECT_FALSE(storage_.tryExclusive([&] { ++ran; }));
  ::close(other);
  EXPECT_TRUE(storage_.tryExclusive([&] { ++ran; }));
  storage_.exclusive([&] { ++ran; });
  EXPECT_EQ(ran, 3);
}

TEST_F(FileStorageTest, AListFileSaysWhyItCannotBeRead) {
  fs::create_directories(root_);
  const fs::path list = root_ / "les.txt";
  std::ofstream(list) << std::string(100, 'x');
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
      {root_ / "fifo.txt", 100, (root_ / "fifo.txt").string() + " is not a regular file"},
      {root_ / "link.txt", 100,
       (root_ / "link.txt").string() + " is a link: name the file it points to"},
      {"/dev/zero", 100, "/dev/zero is not a regular file"},
  };
  ASSERT_EQ(::mkfifo((root_ / "fifo.txt").c_str(), 0600), 0);
  fs::create_symlink(list, root_ / "link.txt");
  for (const Case& c : cases) {
    try {
      console::ReadTextFile(c.file, c.limit);
      ADD_FAILURE() << c.file << " was read";
    } catch (const console::StorageError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// What is planted in the store's place is refused with a message, at once: a FIFO (no
// writer: a read would wait for ever), a folder, a device, a link (followed, it would read
// or write where the link points). The file a link points to is left as it is.
TEST_F(FileStorageTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  storage_.replace("progress", "one\n");
  const fs::path outside = root_ / "outside";
  std::ofstream(outside) << "the learner's other file\n";
  const std::string progress = (folder_ / "progress").string();
  struct Case {
    std::string what;
    std::function<void()> plant;
    std::string message;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ::mkfifo(progress.c_str(), 0600); }, progress + " is not a regular file"},
      {"a folder", [&] { fs::create_directory(progress); }, progress + " is not a regular file"},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", progress); },
       progress + " is a link, and kavor follows no link there"},
      {"a link to a file", [&] { fs::create_symlink(outside, progress); },
       progress + " is a link, and kavor follows no link there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(progress);
    c.plant();
    for (const auto& [operation, run] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"read", [&] { storage_.read("progress"); }},
             {"append", [&] { storage_.append("progress", "two\n"); }},
         }) {
      try {
        run();
        ADD_FAILURE() << operation << " went on";
      } catch (const console::StorageError& error) {
        EXPECT_EQ(error.what(), c.message) << operation;
      }
    }
  }
  EXPECT_EQ(test_files::FileText(outside), "the learner's other file\n");
  // A lock that is a link is not followed either, so nothing is made where it points.
  fs::remove_all(progress);
  fs::remove(folder_ / "lock");
  fs::create_symlink(root_ / "made-by-the-lock", folder_ / "lock");
  EXPECT_THROW(storage_.exclusive([] {}), console::StorageError);
  EXPECT_FALSE(fs::exists(root_ / "made-by-the-lock"));
  // The folder itself as a link.
  fs::create_directory_symlink(folder_, root_ / "linked");
  console::FileStorage through(root_ / "linked");
  EXPECT_THROW(through.read("progress"), console::StorageError);
}

// A file larger than the bound is refused unread: memory stays small whatever is there.
TEST_F(FileStorageTest, AProgressLargerThanTheBoundIsRefusedUnread) {
  storage_.replace("progress", "one\n");
  ASSERT_EQ(::truncate((folder_ / "progress").c_str(), console::MaxTextBytes + 1), 0);
  try {
    storage_.read("progress");
    ADD_FAILURE() << "read";
  } catch (const console::StorageError& error) {
    EXPECT_EQ(error.what(), (folder_ / "progress").string() + " is larger than 64 MiB");
  }
}

// Where the learner owns the folder and files but others may write them (umask 000, a
// chmod by hand), they are made private before use.
TEST_F(FileStorageTest, ATooOpenModeIsTightenedWhereTheLearnerOwnsIt) {
  storage_.replace("progress", "one\n");
  fs::permissions(folder_, fs::perms::all);
  fs::permissions(folder_ / "progress", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::others_read |
                                            fs::perms::others_write);
  EXPECT_EQ(storage_.read("progress"), "one\n");
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(folder_ / "progress").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Another local user's: a kavor/ folder made before the learner's first run in a folder
// that all may write (XDG_STATE_HOME in /tmp), or a file planted in the learner's folder
// while it was open to all. Neither is read or written; the learner is told why.
TEST_F(FileStorageTest, WhatAnotherUserOwnsIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as a second user (nobody)";
  constexpr uid_t Nobody = 65534;
  const fs::path shared = root_ / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  // The learner's own folder, left open to all by hand.
  const fs::path own = shared / "own";
  console::FileStorage learners(own);
  learners.replace("lock", "");
  fs::permissions(own, fs::perms::all);
  const auto asNobody = [](const std::function<void()>& plant) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(3);
      ::umask(0);
      plant();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(asNobody([&] {
    ::mkdir((shared / "kavor").c_str(), 0777);
    std::ofstream(shared / "kavor" / "progress")
        << learning::WriteProgress({}) << "game\t9\t2025-12-29\tforward\t1\t1\t0\tplanted\n";
    ::chmod((shared / "kavor" / "progress").c_str(), 0666);
    std::ofstream(own / "progress") << "planted\n";
  }));
  console::FileStorage hostile(shared / "kavor");
  const std::string theirs = (shared / "kavor").string() +
                             " belongs to another user (uid 65534), so kavor neither reads nor "
                             "writes it";
  for (const auto& [operation, run] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"read", [&] { hostile.read("progress"); }},
           {"append", [&] { hostile.append("progress", "answer\n"); }},
           {"replace", [&] { hostile.replace("progress", "x\n"); }},
           {"lock", [&] { hostile.exclusive([] {}); }},
       }) {
    try {
      run();
      ADD_FAILURE() << operation << " went on";
    } catch (const console::StorageError& error) {
      EXPECT_EQ(error.what(), theirs) << operation;
    }
  }
  EXPECT_FALSE(fs::exists(shared / "kavor" / "lock"));
  // A run of --learn there keeps nothing, says why, and plays on what it knows.
  {
    learning::ProgressStore store(hostile);
    store.record(store.startGame(vocabulary::Direction::forward, "built-in"),
                 game::Judgement::right, {"Abend", "avond"});
    store.finish();
    EXPECT_EQ(store.messages(),
              std::vector<std::string>{"the progress of this run was not kept: " + theirs});
    EXPECT_EQ(store.progress().games.size(), 1u) << "the planted game was read";
  }
  // In the learner's own folder, the folder is made private again and the planted file
  // refused.
  try {
    learners.read("progress");
    ADD_FAILURE() << "the planted file was read";
  } catch (const console::StorageError& error) {
    EXPECT_EQ(error.what(), (own / "progress").string() +
                                " belongs to another user (uid 65534), so kavor neither reads "
                                "nor writes it");
  }
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A new file left by a program that was killed while compacting is removed by the next
// one; one of a program that still runs is its own.
TEST_F(FileStorageTest, NewFilesOfProgramsGoneAreRemoved) {
  storage_.replace("progress", "one\n");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const fs::path stale = folder_ / ("progress.new-" + std::to_string(gone));
  const fs::path running = folder_ / ("progress.new-" + std::to_string(::getppid()));
  std::ofstream(stale) << "half";
  std::ofstream(running) << "being written";
  storage_.replace("progress", "two\n");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_EQ(storage_.read("progress"), "two\n");
}

// A damaged progress is set aside under a name no link or file already holds: a planted
// link to a device in that name's place is neither followed nor read.
TEST_F(FileStorageTest, ADamagedProgressIsSetAsideBesideWhatHoldsItsName) {
  storage_.replace("progress", "garbage\n");
  const std::string date = learning::DateText(storage_.today());
  fs::create_symlink("/dev/zero", folder_ / ("progress.damaged-" + date));
  learning::ProgressStore store(storage_);
  EXPECT_EQ(test_files::FileText(folder_ / ("progress.damaged-" + date + "-2")), "garbage\n");
  EXPECT_TRUE(fs::is_symlink(folder_ / ("progress.damaged-" + date)));
  ASSERT_EQ(store.messages().size(), 1u);
}

// The stamp of a text changes with every write to it, and says when there is none.
TEST_F(FileStorageTest, AStampChangesWithTheText) {
  EXPECT_FALSE(storage_.stamp("progress"));
  storage_.replace("progress", "one\n");
  const auto first = storage_.stamp("progress");
  ASSERT_TRUE(first);
  EXPECT_EQ(storage_.stamp("progress"), first);
  storage_.append("progress", "two\n");
  const auto second = storage_.stamp("progress");
  EXPECT_NE(second, first);
  storage_.replace("progress", "one\ntwo\n");  // the same size
  EXPECT_NE(storage_.stamp("progress"), second);
}

}  // namespace
