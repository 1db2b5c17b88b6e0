#include "terminal/file_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "terminal/descriptor.h"
#include "terminal/terminal_output.h"
#include "terminal/text_file.h"

namespace console {
namespace {

// A lock held by another program is waited for, where waiting is asked, for the store's
// patience, in pauses of 10 ms.
constexpr long LockPause = 10'000'000;  // ns
constexpr int LockTries = static_cast<int>(LockPatienceSeconds * 1e9 / LockPause);

void SyncFolder(int folder, const std::string& what) {
  if (::fsync(folder) != 0) Fail("cannot write " + what, errno);
}

void SyncFolder(const std::filesystem::path& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) Fail("cannot open " + folder.string(), errno);
  SyncFolder(dir.fd, folder.string());
}

// The learner's own, and closed to everyone else: what another user could have written is
// refused, a mode that lets others in is tightened.
void CheckTrusted(int fd, const std::string& what, mode_t mode) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) Fail("cannot read " + what, errno);
  if (status.st_uid != ::geteuid()) {
    throw StorageError(what + " belongs to another user (uid " + std::to_string(status.st_uid) +
                       "), so kavor neither reads nor writes it");
  }
  // On a file system mounted read-only no one can write it: it is read as it is.
  if ((status.st_mode & 077) != 0 && ::fchmod(fd, mode) != 0 && errno != EROFS) {
    Fail("cannot make " + what + " private", errno);
  }
}

}  // namespace

std::filesystem::path FileStorage::DefaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::filesystem::path(state) / "kavor";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local/state/kavor";
  throw StorageError("no folder for the progress: neither XDG_STATE_HOME nor HOME is set");
}

FileStorage FileStorage::Unavailable(std::string why) {
  FileStorage storage{std::filesystem::path()};
  storage.unavailable_ = std::move(why);
  return storage;
}

void FileStorage::checkAvailable() const {
  if (!unavailable_.empty()) throw StorageError(unavailable_);
}

void FileStorage::makeFolder() {
  // Each missing folder on the way, as private as the last one: XDG's rule for its homes.
  // Each one made is kept by syncing the one it was made in.
  std::filesystem::path made;
  for (const auto& part : folder_) {
    const std::filesystem::path above = made;
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0) {
      SyncFolder(above.empty() ? std::filesystem::path(".") : above);
    } else if (errno != EEXIST) {
      Fail("cannot make the folder " + made.string(), errno);
    }
  }
}

int FileStorage::openFolder(bool make) {
  checkAvailable();
  const auto open = [&] {
    return RetryInterrupted(
        [&] { return ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  };
  int fd = open();
  if (fd < 0 && errno == ENOENT && make) {
    makeFolder();
    fd = open();
  }
  if (fd < 0) {
    if (errno == ENOENT && !make) return -1;
    if (errno == ELOOP) {
      throw StorageError(folder_.string() + " is a link, and kavor follows no link to its store");
    }
    if (errno == ENOTDIR) throw StorageError(folder_.string() + " is not a folder");
    Fail("cannot open " + folder_.string(), errno);
  }
  Descriptor folder(fd);
  CheckTrusted(folder.fd, folder_.string(), 0700);
  folder.fd = -1;
  return fd;
}

int FileStorage::openFile(int folder, std::string_view name, int flags) {
  const std::string what = path(name).string();
  // Non-blocking, so that a FIFO planted in its place does not hold the program at its open.
  const int fd = RetryInterrupted([&] {
    return ::openat(folder, std::string(name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    0600);
  });
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    if (errno == ELOOP) throw StorageError(what + " is a link, and kavor follows no link there");
    if (errno == ENXIO || errno == EISDIR) throw StorageError(what + " is not a regular file");
    Fail((flags & O_ACCMODE) == O_RDONLY ? "cannot read " + what : "cannot write " + what, errno);
  }
  Descriptor file(fd);
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) Fail("cannot read " + what, errno);
  if (!S_ISREG(status.st_mode)) throw StorageError(what + " is not a regular file");
  CheckTrusted(file.fd, what, 0600);
  file.fd = -1;
  return fd;
}

std::optional<std::string> FileStorage::read(std::string_view name) {
  Descriptor folder(openFolder(false));
  if (folder.fd < 0) return std::nullopt;
  Descriptor in(openFile(folder.fd, name, O_RDONLY));
  if (in.fd < 0) return std::nullopt;
  return ReadBounded(in.fd, path(name).string(), MaxTextBytes);
}

std::optional<std::string> FileStorage::stamp(std::string_view name) {
  Descriptor folder(openFolder(false));
  if (folder.fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstatat(folder.fd, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail("cannot read " + path(name).string(), errno);
  }
  return std::to_string(status.st_size) + ":" + std::to_string(status.st_ino) + ":" +
         std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) +
         ":" + std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec);
}

void FileStorage::removeStale(int folder, std::string_view name) {
  const std::string prefix = std::string(name) + ".new-";
  DIR* entries = ::fdopendir(::dup(folder));
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view file = entry->d_name;
    if (!file.starts_with(prefix)) continue;
    const std::string_view digits = file.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (status != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    // Another KAVOR's that still runs is its own; this process's own is made anew below.
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
      ::unlinkat(folder, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

void FileStorage::replace(std::string_view name, std::string_view text) {
  Descriptor folder(openFolder(true));
  removeStale(folder.fd, name);
  const std::string file = path(name).string();
  const std::string fresh = std::string(name) + ".new-" + std::to_string(::getpid());
  const std::string what = "cannot write " + file;
  const auto create = [&] {
    return RetryInterrupted([&] {
      return ::openat(folder.fd, fresh.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
  };
  int fd = create();
  if (fd < 0 && errno == EEXIST) {
    // One left by a process of the same id that died: stale.
    ::unlinkat(folder.fd, fresh.c_str(), 0);
    fd = create();
  }
  if (fd < 0) Fail(what, errno);
  Descriptor out(fd);
  try {
    if (writeAll(out.fd, text) != WriteOutcome::written) Fail(what, errno);
    if (RetryInterrupted([&] { return ::fsync(out.fd); }) != 0) Fail(what, errno);
    if (out.release() != 0) Fail(what, errno);
    if (::renameat(folder.fd, fresh.c_str(), folder.fd, std::string(name).c_str()) != 0) {
      Fail(what, errno);
    }
  } catch (...) {
    ::unlinkat(folder.fd, fresh.c_str(), 0);
    throw;
  }
  SyncFolder(folder.fd, folder_.string());
}

void FileStorage::append(std::string_view name, std::string_view text) {
  Descriptor folder(openFolder(true));
  const std::string what = "cannot write " + path(name).string();
  bool created = false;
  int fd = openFile(folder.fd, name, O_WRONLY | O_APPEND);
  if (fd < 0 && errno == ENOENT) {
    fd = openFile(folder.fd, name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
    created = true;
  }
  if (fd < 0) Fail(what, errno);
  Descriptor out(fd);
  // One write, so that a kill never leaves half of it.
  const ssize_t written =
      RetryInterrupted([&] { return ::write(out.fd, text.data(), text.size()); });
  if (written < 0) Fail(what, errno);
  if (static_cast<std::size_t>(written) != text.size()) {
    // A short write is a full disk: take the part back, so no unfinished line stays.
    struct stat status {};
    if (::fstat(out.fd, &status) == 0) {
      // At best: the full disk is what is reported either way.
      [[maybe_unused]] const int taken = ::ftruncate(out.fd, status.st_size - written);
    }
    Fail(what, ENOSPC);
  }
  if (RetryInterrupted([&] { return ::fsync(out.fd); }) != 0) Fail(what, errno);
  if (out.release() != 0) Fail(what, errno);
  if (created) SyncFolder(folder.fd, folder_.string());
}

bool FileStorage::locked(const std::function<void()>& work, bool wait) {
  Descriptor folder(openFolder(true));
  const std::string what = "cannot lock " + path("lock").string();
  // Read-only, so that a folder that cannot be written can still be read under the lock.
  int fd = openFile(folder.fd, "lock", O_RDONLY);
  if (fd < 0 && errno == ENOENT) fd = openFile(folder.fd, "lock", O_RDONLY | O_CREAT);
  if (fd < 0) Fail(what, errno);
  Descriptor lock(fd);
  // Another KAVOR holds the lock only while it reads or appends. One that keeps it (stopped
  // from outside in the middle) must not freeze this game: it is waited for a while at most.
  for (int tries = 0, interrupted = 0; ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0;) {
    if (errno == EINTR && ++interrupted < InterruptedTries) continue;
    if (errno != EWOULDBLOCK) Fail(what, errno);
    if (!wait) return false;
    if (++tries > LockTries) throw LockBusy(what + ": another kavor keeps it");
    const timespec pause{0, LockPause};
    ::nanosleep(&pause, nullptr);
  }
  work();  // closing the descriptor lets go of the lock
  return true;
}

void FileStorage::exclusive(const std::function<void()>& work) {
  locked(work, true);
}

bool FileStorage::tryExclusive(const std::function<void()>& work) {
  return locked(work, false);
}

Day FileStorage::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // The learner's local calendar day, not UTC's.
  using namespace std::chrono;
  const year_month_day date{year{local.tm_year + 1900},
                            month{static_cast<unsigned>(local.tm_mon + 1)},
                            day{static_cast<unsigned>(local.tm_mday)}};
  return sys_days{date}.time_since_epoch().count();
}

std::string FileStorage::describe(std::string_view name) const {
  return path(name).string();
}

}  // namespace console
