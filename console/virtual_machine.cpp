/*
 * Plays a script of timed keys against a clock that waitForInput alone moves. It and readInput
 * look for due keys from the front of the script, which works because pressKey keeps it sorted.
 */
#include "console/virtual_machine.h"

#include <algorithm>
#include <cmath>

namespace console {

VirtualMachine::VirtualMachine(double startSeconds)
    : clock_(startSeconds), limit_(startSeconds + 24 * 3600.0) {}

void VirtualMachine::pressKey(std::string key, double at) {
  at = std::max(at, clock_);
  // Goes in after keys with the same time, so the bytes of one type() call stay in order.
  auto later = std::upper_bound(script_.begin(), script_.end(), at,
                                [](double t, const ScriptedKey& k) { return t < k.at; });
  script_.insert(later, ScriptedKey{at, std::move(key)});
}

void VirtualMachine::type(std::string_view keys, double at) {
  for (char c : keys) pressKey(std::string(1, c), at);
}

void VirtualMachine::readInput(std::deque<std::string>& keys) {
  auto arrived = std::find_if(script_.begin(), script_.end(),
                              [this](const ScriptedKey& k) { return k.at > clock_; });
  for (auto it = script_.begin(); it != arrived; ++it) keys.push_back(std::move(it->key));
  script_.erase(script_.begin(), arrived);
}

void VirtualMachine::waitForInput(double deadline) {
  if (recording_) deadlines_.push_back(deadline);
  if (hook_) hook_();
  // Tested after the hook, so a key it pressed for now ends the wait with the clock unmoved.
  if (!script_.empty() && script_.front().at <= clock_) return;
  double until = deadline;
  if (!script_.empty()) {
    until = std::min(until, script_.front().at);
  } else if (deadline == WaitForKey) {
    until = tickStart(tickOf(clock_) + 1);
  }
  if (until > limit_) throw VirtualTimeLimit("the program waited past the test's time limit");
  // A deadline already past leaves the clock where it is.
  clock_ = std::max(clock_, until);
}

}  // namespace console
