// Reading a file that the learner names (a word list), or one of the store's, with a bound
// and without waiting on what is no file: a FIFO, a device or a folder is refused at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace console {

// The whole of a file that the learner names, at most `limit` bytes. A link is not followed
// (its target is named instead), so that what is read is what was named. Throws StorageError
// saying why it cannot be read: it is missing, not readable, a link, a folder, not a regular
// file, or too large.
std::string ReadTextFile(const std::filesystem::path& file, std::size_t limit);

// The rest of the regular file open on `fd`, at most `limit` bytes; `what` names it in
// the message of a failure. Throws StorageError where it is larger.
std::string ReadBounded(int fd, const std::string& what, std::size_t limit);

}  // namespace console
