// The store of the web page: texts in the browser's IndexedDB, kept by the page
// (web/page/storage.js), and the Web Locks API for exclusive work, so that two tabs of the
// page are two programs on one store. Each operation waits for the browser to finish
// (Asyncify); a write counts as done once its transaction has committed. Failures come
// back as StorageError, and the learner is told of each kind once, on the page.
#pragma once

#include <optional>
#include <string>

#include "console/storage.h"

namespace console {

class BrowserStorage : public Storage {
 public:
  // How long a lock that another tab holds is waited for, as the terminal edition waits
  // for another program's: a tab stopped mid-write must not freeze a game here.
  static constexpr double LockPatienceSeconds = 2;

  std::optional<std::string> read(std::string_view name) override;
  void replace(std::string_view name, std::string_view text) override;
  void append(std::string_view name, std::string_view text) override;
  void exclusive(const std::function<void()>& work) override;
  Day today() override;
  std::string describe(std::string_view name) const override {
    return "browser:" + std::string(name);
  }

 private:
  void write(std::string_view name, std::string_view text, bool append);
  [[noreturn]] void fail();

  bool inExclusive_ = false;
  bool toldFull_ = false, toldFailure_ = false, toldDamage_ = false;
};

// What the learner chose in the page's settings, kept by the page beside the store; none
// when nothing was ever chosen: then the page plays the plain game and the store is never
// opened.
struct PageChoices {
  bool ownList = false;  // the list is the store's text "list"
  std::string listName;  // its file's name
  bool reverse = false;
  bool learn = false;
};
std::optional<PageChoices> StoredChoices();

}  // namespace console
