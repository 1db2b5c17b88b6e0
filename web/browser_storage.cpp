#include "web/browser_storage.h"

#include <cstdlib>
#include <stdexcept>

// The page's half, in web/library.js.
extern "C" {
int kavor_store_read(const char* name, char** bytes, int* length);
int kavor_store_write(const char* name, const char* bytes, int length, int append);
// 1 waits for the lock, 2 asks without waiting, 0 lets go: 0 when done, 1 when another
// tab holds it (asked without waiting), -1 on a failure.
int kavor_store_lock(int hold);
int kavor_store_stamp(const char* name, char* stamp, int capacity);
int kavor_store_error(char* message, int capacity);
int kavor_store_today();
void kavor_notice(const char* text);
}

namespace console {

// The learner is told once of each kind of failure, in Dutch; the program goes on.
void BrowserStorage::fail() {
  std::string message(200, '\0');
  message.resize(static_cast<std::size_t>(
      kavor_store_error(message.data(), static_cast<int>(message.size()))));
  const bool full = message.find("QuotaExceededError") != std::string::npos;
  if (full && !toldFull_) {
    toldFull_ = true;
    kavor_notice(
        "De opslag van de browser is vol: wat je nu speelt wordt pas bewaard als er weer "
        "ruimte is. Het spel gaat door.");
  } else if (!full && !toldFailure_) {
    toldFailure_ = true;
    kavor_notice(
        "De voortgang kan nu niet in deze browser worden bewaard; KAVOR probeert het "
        "opnieuw. Het spel gaat door.");
  }
  throw StorageError(message.empty() ? "the browser refused its storage" : message);
}

std::optional<std::string> BrowserStorage::read(std::string_view name) {
  char* bytes = nullptr;
  int length = 0;
  const int found = kavor_store_read(std::string(name).c_str(), &bytes, &length);
  if (found < 0) fail();
  // Zero means no such entry, which callers can tell from an entry with empty text.
  if (found == 0) return std::nullopt;
  std::string text(bytes, static_cast<std::size_t>(length));
  // The buffer is the caller's to release, once its bytes are copied.
  std::free(bytes);
  return text;
}

void BrowserStorage::write(std::string_view name, std::string_view text, bool append) {
  if (kavor_store_write(std::string(name).c_str(), text.data(), static_cast<int>(text.size()),
                        append ? 1 : 0) != 0) {
    fail();
  }
}

void BrowserStorage::replace(std::string_view name, std::string_view text) {
  write(name, text, false);
  if (!asidePrefix_.empty() && name.starts_with(asidePrefix_)) {
    asidePrefix_.clear();
    kavor_notice(asideNotice_.c_str());
  }
}

void BrowserStorage::append(std::string_view name, std::string_view text) {
  // The page appends within one transaction, which two tabs never interleave.
  write(name, text, true);
}

bool BrowserStorage::locked(const std::function<void()>& work, bool wait) {
  // One program on one thread: nesting would wait for itself.
  if (inExclusive_) throw std::logic_error("exclusive work within exclusive work");
  const int got = kavor_store_lock(wait ? 1 : 2);
  if (got < 0) fail();
  if (got > 0) return false;
  inExclusive_ = true;
  try {
    work();
  } catch (...) {
    inExclusive_ = false;
    kavor_store_lock(0);
    throw;
  }
  inExclusive_ = false;
  if (kavor_store_lock(0) != 0) fail();
  return true;
}

void BrowserStorage::exclusive(const std::function<void()>& work) {
  locked(work, true);
}

bool BrowserStorage::tryExclusive(const std::function<void()>& work) {
  return locked(work, false);
}

std::optional<std::string> BrowserStorage::stamp(std::string_view name) {
  std::string stamp(64, '\0');
  const int length =
      kavor_store_stamp(std::string(name).c_str(), stamp.data(), static_cast<int>(stamp.size()));
  if (length < 0) fail();
  if (length == 0) return std::nullopt;
  stamp.resize(static_cast<std::size_t>(length));
  return stamp;
}

Day BrowserStorage::today() {
  return kavor_store_today();
}

}  // namespace console
