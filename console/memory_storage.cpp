/*
 * Keeps named texts in a map and acts out the read failures, write failures and lock contention
 * set on it. Both exclusive calls consult the same lock state, then run the work on the caller's
 * thread.
 */
#include "console/memory_storage.h"

namespace console {

std::optional<std::string> MemoryStorage::read(std::string_view name) {
  if (!readFailure_.empty()) throw StorageError(readFailure_);
  ++reads_;
  const auto found = texts_.find(name);
  if (found == texts_.end()) return std::nullopt;
  return found->second;
}

void MemoryStorage::checkWrite() const {
  if (!writeFailure_.empty()) throw StorageError(writeFailure_);
}

void MemoryStorage::replace(std::string_view name, std::string_view text) {
  checkWrite();
  texts_.insert_or_assign(std::string(name), std::string(text));
  ++writes_;
}

void MemoryStorage::append(std::string_view name, std::string_view text) {
  checkWrite();
  // A name without a text starts from an empty one, so appending also creates it.
  texts_[std::string(name)] += text;
  ++writes_;
}

std::optional<std::string> MemoryStorage::stamp(std::string_view name) {
  if (!readFailure_.empty()) throw StorageError(readFailure_);
  const auto found = texts_.find(name);
  if (found == texts_.end()) return std::nullopt;
  // Depends on content alone: rewriting the same text keeps its stamp.
  return std::to_string(found->second.size()) + ":" +
         std::to_string(std::hash<std::string>{}(found->second));
}

bool MemoryStorage::tryExclusive(const std::function<void()>& work) {
  // Refusing here uses up none of the counted waits.
  if (lockHeld_ || waitsHeld_ > 0) return false;
  exclusive(work);
  return true;
}

void MemoryStorage::exclusive(const std::function<void()>& work) {
  if (lockHeld_ || waitsHeld_ > 0) {
    // With waitsHeld_ at 2 and lockHeld_ false, two calls throw and the third runs.
    if (waitsHeld_ > 0) --waitsHeld_;
    throw LockBusy("cannot lock memory:lock: another kavor keeps it");
  }
  // One program on one thread: nesting would deadlock a real store, so it is a fault here.
  if (inExclusive_) throw std::logic_error("exclusive work within exclusive work");
  inExclusive_ = true;
  try {
    work();
  } catch (...) {
    // Left set, it would make each later call fail as nested.
    inExclusive_ = false;
    throw;
  }
  inExclusive_ = false;
}

}  // namespace console
