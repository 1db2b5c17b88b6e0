// The terminal machine's store: one folder of files, by default $XDG_STATE_HOME/kavor
// (~/.local/state/kavor). The folder is made with mode 0700 (and the folder above it
// fsync'd), every file with 0600.
// - Nothing is taken on trust, as a login's own keys are not: the folder and each file must
//   belong to the learner, no link in the folder is followed (each file is opened from the
//   folder's descriptor with O_NOFOLLOW), and only regular files are read, never blocking
//   on a FIFO or a device. A mode that lets others in is tightened where the learner owns
//   the file; what another user owns is refused with a message.
// - read: at most MaxTextBytes.
// - replace: a new file "NAME.new-PID" made with O_EXCL beside the old one, written, fsync'd,
//   renamed over it, then the folder fsync'd. New files that a program now gone left
//   behind (a kill in the middle) are removed first.
// - append: O_APPEND, one write (a short one is cut back off), fsync.
// - exclusive: flock on the file "lock" in the folder, which the kernel lets go of when the
//   process dies, however it dies.
// - stamp: the file's size, inode and times of change.
#pragma once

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
  bool tryExclusive(const std::function<void()>& work) override;
  std::optional<std::string> stamp(std::string_view name) override;
  Day today() override;
  std::string describe(std::string_view name) const override;

 private:
  // The folder's descriptor, checked; with `make`, the folder is made where it is missing,
  // else -1 stands for a folder that is not there.
  int openFolder(bool make);
  // Makes the folder (and the missing ones above it) with mode 0700.
  void makeFolder();
  // A file of the folder open on `flags`, checked; -1 with errno ENOENT where it is missing.
  int openFile(int folder, std::string_view name, int flags);
  void removeStale(int folder, std::string_view name);
  // Runs `work` under the lock; `wait` says whether another holder is waited for a while.
  bool locked(const std::function<void()>& work, bool wait);
  std::filesystem::path path(std::string_view name) const { return folder_ / name; }

  void checkAvailable() const;

  std::filesystem::path folder_;
  std::string unavailable_;
};

}  // namespace console
