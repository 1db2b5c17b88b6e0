// A store for tests that knows what is synced, as a crash-testing file system layer does:
// every replace and append goes through the steps a file system takes (the bytes written,
// then synced; the new file renamed over the old, then the folder synced), and a power cut
// at a chosen step leaves only what was synced. Of what was not, an append leaves a part
// of its bytes, garbled into zeros past the part, and a replace leaves the old text or the
// new one. Writing outside exclusive work is a fault of the caller, and fails the test.
#pragma once

#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "console/storage.h"

namespace test_storage {

class CrashStorage : public console::Storage {
 public:
  using Texts = std::map<std::string, std::string, std::less<>>;
  // The power cut: no StorageError, so that nothing in the program takes it for a failure
  // it can go on after.
  struct PowerCut {};

  // A power cut comes at step `cutAt` (from 0; none where negative).
  explicit CrashStorage(console::Day today, Texts synced = {}, long cutAt = -1, unsigned seed = 1)
      : today_(today), synced_(std::move(synced)), cutAt_(cutAt), random_(seed) {}

  std::optional<std::string> read(std::string_view name) override {
    step();
    const auto found = synced_.find(name);
    if (found == synced_.end()) return std::nullopt;
    return found->second;
  }
  void replace(std::string_view name, std::string_view text) override {
    checkLocked("replace");
    step();  // the new file written: a cut here leaves only the old one named
    if (stepCut()) throw PowerCut{};
    // Renamed, not yet synced: a cut keeps either name's text.
    if (stepCut()) {
      if (random_() % 2) synced_.insert_or_assign(std::string(name), std::string(text));
      throw PowerCut{};
    }
    synced_.insert_or_assign(std::string(name), std::string(text));
    if (onSynced) onSynced();
  }
  void append(std::string_view name, std::string_view text) override {
    checkLocked("append");
    step();
    // Written, not yet synced: a part may be on the disk, the rest zeros or nothing.
    if (stepCut()) {
      const std::size_t part = random_() % (text.size() + 1);
      std::string& kept = synced_[std::string(name)];
      kept.append(text.substr(0, part));
      if (part < text.size()) kept.append(random_() % (text.size() - part + 1), '\0');
      throw PowerCut{};
    }
    synced_[std::string(name)] += text;
    if (onSynced) onSynced();
  }
  void exclusive(const std::function<void()>& work) override {
    step();
    if (locked_) throw std::logic_error("exclusive work within exclusive work");
    locked_ = true;
    try {
      work();
    } catch (...) {
      locked_ = false;
      throw;
    }
    locked_ = false;
  }
  std::optional<std::string> stamp(std::string_view name) override {
    step();
    const auto found = synced_.find(name);
    if (found == synced_.end()) return std::nullopt;
    return std::to_string(found->second.size()) + ":" +
           std::to_string(std::hash<std::string>{}(found->second));
  }
  console::Day today() override { return today_; }
  std::string describe(std::string_view name) const override {
    return "crash:" + std::string(name);
  }

  // What a machine started again after the cut finds.
  const Texts& synced() const { return synced_; }
  bool cut() const { return cut_; }
  long steps() const { return steps_; }
  // Called whenever a write has become durable.
  std::function<void()> onSynced;

 private:
  void checkLocked(const char* what) const {
    if (!locked_) throw std::logic_error(std::string(what) + " outside exclusive work");
  }
  // Every call is a step; after the cut, the machine is off.
  void step() {
    if (cut_) throw PowerCut{};
    if (stepCut()) throw PowerCut{};
  }
  bool stepCut() {
    if (steps_++ == cutAt_) cut_ = true;
    return cut_;
  }

  console::Day today_;
  Texts synced_;
  long cutAt_;
  std::mt19937 random_;
  long steps_ = 0;
  bool cut_ = false;
  bool locked_ = false;
};

}  // namespace test_storage
