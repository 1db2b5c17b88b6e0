// The store of the virtual machine: texts in memory, a day that the test sets, and
// failures that the test asks for (a full disk, a folder that cannot be written).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "console/storage.h"

namespace console {

class MemoryStorage : public Storage {
 public:
  explicit MemoryStorage(Day today) : today_(today) {}

  std::optional<std::string> read(std::string_view name) override;
  void replace(std::string_view name, std::string_view text) override;
  void append(std::string_view name, std::string_view text) override;
  void exclusive(const std::function<void()>& work) override;
  bool tryExclusive(const std::function<void()>& work) override;
  std::optional<std::string> stamp(std::string_view name) override;
  Day today() override { return today_; }
  std::string describe(std::string_view name) const override {
    return "memory:" + std::string(name);
  }

  // From now on every replace() and append() throws StorageError(reason), leaving the
  // texts as they are; an empty reason writes again.
  void failWrites(std::string reason) { writeFailure_ = std::move(reason); }
  // From now on read() throws StorageError(reason).
  void failReads(std::string reason) { readFailure_ = std::move(reason); }
  // While set, another program holds the lock: exclusive() throws, tryExclusive() waits
  // for nothing and runs nothing.
  void holdLock(bool held) { lockHeld_ = held; }
  // Another program keeps the lock through the next `waits` waits of exclusive(), each of
  // which throws LockBusy, and then lets go of it.
  void holdLockForWaits(int waits) { waitsHeld_ = waits; }
  // The texts, for the test to look at or to damage.
  std::map<std::string, std::string, std::less<>>& texts() { return texts_; }
  int writes() const { return writes_; }
  int reads() const { return reads_; }

 private:
  void checkWrite() const;

  Day today_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::string writeFailure_, readFailure_;
  int writes_ = 0, reads_ = 0;
  bool inExclusive_ = false;
  int waitsHeld_ = 0;
  bool lockHeld_ = false;
};

}  // namespace console
