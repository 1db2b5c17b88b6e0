#include "terminal/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "terminal/descriptor.h"

namespace console {

std::string ReadBounded(int fd, const std::string& what, std::size_t limit) {
  std::string text;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    if (static_cast<std::size_t>(status.st_size) > limit) {
      throw StorageError(what + " is larger than " + SizeText(limit));
    }
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = RetryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got < 0) Fail("cannot read " + what, errno);
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    // A file that grows while it is read is held to the same bound.
    if (text.size() > limit) throw StorageError(what + " is larger than " + SizeText(limit));
  }
}

std::string ReadTextFile(const std::filesystem::path& file, std::size_t limit) {
  const std::string what = file.string();
  // Non-blocking, so that a FIFO with no writer does not hold the program at its open.
  Descriptor in(RetryInterrupted(
      [&] { return ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  if (in.fd < 0) {
    if (errno == ELOOP) throw StorageError(what + " is a link: name the file it points to");
    Fail("cannot read " + what, errno);
  }
  struct stat status {};
  if (::fstat(in.fd, &status) != 0) Fail("cannot read " + what, errno);
  if (S_ISDIR(status.st_mode)) throw StorageError(what + " is a folder, not a file");
  if (!S_ISREG(status.st_mode)) throw StorageError(what + " is not a regular file");
  return ReadBounded(in.fd, what, limit);
}

}  // namespace console
