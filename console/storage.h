// The store: the other half of the seam, beside the console. What the program keeps
// between runs lives in it as named texts: files in a folder of the terminal machine
// (terminal/file_storage.h), the browser's storage on the web page, memory on the virtual
// machine (console/memory_storage.h). Only what the learner asks to keep goes there.
//
// The contract, for every implementation:
// - read(name) gives the whole text, or nothing when there is none.
// - replace(name, text) is atomic: afterwards, and after a crash or power cut at any
//   moment, read() gives either the old text or the new one, whole; never a mix, never
//   nothing. When it fails the old text is untouched.
// - append(name, text) adds `text` at the end, creating the text when there is none. After
//   a crash read() gives the old text with all of `text` or none of it; only a power cut may
//   leave part of it, so a reader treats an unfinished last line as never written. Appends
//   of two programs at once never mix within one call.
// - exclusive(work) runs `work` while no other program using the same store (a second
//   terminal, a second tab) runs exclusive work of its own: read, decide, write as one step.
//   It waits a bounded time for another program's work to end, then throws.
// - tryExclusive(work) does the same without waiting: where another program's work is
//   going on it runs nothing and gives false, for the caller to try again later.
// - stamp(name) identifies the text as it stands, at less cost than reading it: a text that
//   changed has another stamp. Nothing when there is no such text.
// - A text larger than MaxTextBytes is refused by read(), never loaded.
// - today() is the day of the store's calendar, for the dates it keeps.
// - describe(name) names the text for the learner: a path, a key.
// Every operation but describe() throws StorageError with a message for the learner when
// the machine refuses it (no space, no right to write, no home folder).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// exclusive() waited as long as it waits, and another program still keeps the lock: a
// passing state, worth trying again where the learner's answers are at stake.
class LockBusy : public StorageError {
 public:
  using StorageError::StorageError;
};

// Days since 1970-01-01 in the learner's own calendar.
using Day = int;

// The largest text a store holds: ten years of daily study take a few MiB.
inline constexpr std::size_t MaxTextBytes = 64 * 1024 * 1024;

// How long exclusive() waits for another program's work: one stopped in the middle (Ctrl+Z,
// a frozen tab) must not freeze this one for longer.
inline constexpr double LockPatienceSeconds = 2;

class Storage {
 public:
  virtual ~Storage() = default;

  virtual std::optional<std::string> read(std::string_view name) = 0;
  virtual void replace(std::string_view name, std::string_view text) = 0;
  virtual void append(std::string_view name, std::string_view text) = 0;
  virtual void exclusive(const std::function<void()>& work) = 0;
  // A store whose other programs cannot be asked without waiting waits.
  virtual bool tryExclusive(const std::function<void()>& work) {
    exclusive(work);
    return true;
  }
  // A store with nothing cheaper reads the text and stamps it with its size and a hash.
  virtual std::optional<std::string> stamp(std::string_view name) {
    const std::optional<std::string> text = read(name);
    if (!text) return std::nullopt;
    return std::to_string(text->size()) + ":" + std::to_string(std::hash<std::string>{}(*text));
  }
  virtual Day today() = 0;
  virtual std::string describe(std::string_view name) const = 0;
};

}  // namespace console
