// The store of the web page: texts in the browser's IndexedDB, kept by the page
// (web/page/storage.js), and the Web Locks API for exclusive work, so that two tabs of the
// page are two programs on one store. Each operation waits for the browser to finish
// (Asyncify); a write counts as done once its transaction has committed. Failures come
// back as StorageError, and the learner is told of each kind once, on the page. A lock
// that another tab holds is no failure: tryExclusive() asks without waiting, and the
// progress waits in memory meanwhile.
#pragma once

#include <optional>
#include <string>

#include "console/storage.h"

namespace console {

class BrowserStorage : public Storage {
 public:
  std::optional<std::string> read(std::string_view name) override;
  void replace(std::string_view name, std::string_view text) override;
  void append(std::string_view name, std::string_view text) override;
  void exclusive(const std::function<void()>& work) override;
  bool tryExclusive(const std::function<void()>& work) override;
  // The text's length and a number that each write of it counts up, kept beside it.
  std::optional<std::string> stamp(std::string_view name) override;
  Day today() override;
  std::string describe(std::string_view name) const override {
    return "browser:" + std::string(name);
  }
  // The first text kept whose name starts with `prefix` tells the learner `notice` (a
  // damaged progress set aside, under the name its store gives it).
  void noticeOnKeeping(std::string prefix, std::string notice) {
    asidePrefix_ = std::move(prefix);
    asideNotice_ = std::move(notice);
  }

 private:
  void write(std::string_view name, std::string_view text, bool append);
  // Runs `work` under the lock, once it is had (`wait`: for the store's patience at most).
  bool locked(const std::function<void()>& work, bool wait);
  [[noreturn]] void fail();

  bool inExclusive_ = false;
  bool toldFull_ = false, toldFailure_ = false;
  std::string asidePrefix_, asideNotice_;
};

}  // namespace console
