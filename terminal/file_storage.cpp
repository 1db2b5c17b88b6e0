#include "terminal/file_storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "terminal/terminal_output.h"

namespace console {
namespace {

// How long a lock held by another program is waited for: 2 seconds.
constexpr int LockTries = 200;
constexpr long LockPause = 10'000'000;  // ns

[[noreturn]] void Fail(const std::string& what, int error) {
  throw StorageError(what + ": " + std::strerror(error));
}

// Closes on every path out, so that no error leaks a descriptor.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // A close that fails may have lost written data (NFS), so it counts as a failure.
  int release() {
    const int result = ::close(fd);
    fd = -1;
    return result;
  }
};

void SyncFolder(const std::filesystem::path& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) Fail("cannot open " + folder.string(), errno);
  if (::fsync(dir.fd) != 0) Fail("cannot write " + folder.string(), errno);
}

std::string SizeText(std::size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                    : std::to_string(bytes) + " bytes";
}

std::string ReadAll(int fd, const std::string& what, std::size_t limit) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read " + what, errno);
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) {
      throw StorageError(what + " is larger than " + SizeText(limit));
    }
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
  checkAvailable();
  // Each missing folder on the way, as private as the last one: XDG's rule for its homes.
  std::filesystem::path made;
  for (const auto& part : folder_) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      Fail("cannot make the folder " + made.string(), errno);
    }
  }
}

std::optional<std::string> FileStorage::read(std::string_view name) {
  checkAvailable();
  const std::filesystem::path file = path(name);
  Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail("cannot read " + file.string(), errno);
  }
  return ReadAll(in.fd, file.string(), static_cast<std::size_t>(-1));
}

void FileStorage::replace(std::string_view name, std::string_view text) {
  makeFolder();
  const std::filesystem::path file = path(name);
  // The process's own new file: one left by a process of the same id that died is stale.
  const std::filesystem::path fresh =
      path(std::string(name) + ".new-" + std::to_string(::getpid()));
  const std::string what = "cannot write " + file.string();
  int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    ::unlink(fresh.c_str());
    fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (fd < 0) Fail(what, errno);
  Descriptor out(fd);
  try {
    if (writeAll(out.fd, text) != WriteOutcome::written) Fail(what, errno);
    if (::fsync(out.fd) != 0) Fail(what, errno);
    if (out.release() != 0) Fail(what, errno);
    if (::rename(fresh.c_str(), file.c_str()) != 0) Fail(what, errno);
  } catch (...) {
    ::unlink(fresh.c_str());
    throw;
  }
  SyncFolder(folder_);
}

void FileStorage::append(std::string_view name, std::string_view text) {
  makeFolder();
  const std::filesystem::path file = path(name);
  const std::string what = "cannot write " + file.string();
  bool created = false;
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    created = true;
  }
  if (fd < 0) Fail(what, errno);
  Descriptor out(fd);
  // One write, so that a kill never leaves half of it.
  const ssize_t written = ::write(out.fd, text.data(), text.size());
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
  if (::fsync(out.fd) != 0) Fail(what, errno);
  if (out.release() != 0) Fail(what, errno);
  if (created) SyncFolder(folder_);
}

void FileStorage::exclusive(const std::function<void()>& work) {
  makeFolder();
  const std::filesystem::path file = path("lock");
  // Read-only, so that a folder that cannot be written can still be read under the lock.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  Descriptor lock(fd);
  if (lock.fd < 0) Fail("cannot lock " + file.string(), errno);
  // Another KAVOR holds the lock only while it reads or appends. One that keeps it (stopped
  // from outside in the middle) must not freeze this game: after a while it is given up on.
  for (int tries = 0; ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) Fail("cannot lock " + file.string(), errno);
    if (tries == LockTries) {
      throw StorageError("cannot lock " + file.string() + ": another kavor keeps it");
    }
    const timespec pause{0, LockPause};
    ::nanosleep(&pause, nullptr);
  }
  work();  // closing the descriptor lets go of the lock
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

std::string ReadTextFile(const std::filesystem::path& file, std::size_t limit) {
  Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) Fail("cannot read " + file.string(), errno);
  struct stat status {};
  if (::fstat(in.fd, &status) != 0) Fail("cannot read " + file.string(), errno);
  if (S_ISDIR(status.st_mode)) throw StorageError(file.string() + " is a folder, not a file");
  if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > limit) {
    throw StorageError(file.string() + " is larger than " + SizeText(limit));
  }
  return ReadAll(in.fd, file.string(), limit);
}

}  // namespace console
