// The terminal machine's store: one folder of files, by default $XDG_STATE_HOME/kavor
// (~/.local/state/kavor). The folder is made with mode 0700, every file with 0600.
// - replace: a new file made with O_EXCL beside the old one, written, fsync'd, renamed over
//   it, then the folder fsync'd.
// - append: O_APPEND, one write, fsync.
// - exclusive: flock on the file "lock" in the folder, which the kernel lets go of when the
//   process dies, however it dies.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "console/storage.h"

namespace console {

class FileStorage : public Storage {
 public:
  explicit FileStorage(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // A store without a folder: every operation throws StorageError(why).
  static FileStorage Unavailable(std::string why);

  // $XDG_STATE_HOME/kavor when that is an absolute path, else $HOME/.local/state/kavor.
  // Throws StorageError when neither is set.
  static std::filesystem::path DefaultFolder();

  std::optional<std::string> read(std::string_view name) override;
  void replace(std::string_view name, std::string_view text) override;
  void append(std::string_view name, std::string_view text) override;
  void exclusive(const std::function<void()>& work) override;
  Day today() override;
  std::string describe(std::string_view name) const override;

 private:
  // Makes the folder (and the missing ones above it) with mode 0700.
  void makeFolder();
  std::filesystem::path path(std::string_view name) const { return folder_ / name; }

  void checkAvailable() const;

  std::filesystem::path folder_;
  std::string unavailable_;
};

// The whole of a file that the learner names, at most `limit` bytes. Throws StorageError
// saying why it cannot be read: it is missing, not readable, a folder, or too large.
std::string ReadTextFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace console
