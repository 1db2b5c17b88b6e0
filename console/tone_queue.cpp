/*
 * Works out when each tone would play purely from the times callers pass in; bell starts wait in a
 * list of their own, so a tone already retired can still ring.
 */
#include "console/tone_queue.h"

#include <algorithm>
#include <limits>

namespace console {

void SilentToneQueue::push(const Tone& tone, double now) {
  retire(now);
  // Pushed at 5.0 behind a tone ending at 5.3, this one starts at 5.3; after a gap it starts at
  // once.
  const double start = queue_.empty() ? now : std::max(now, queue_.back().end());
  const ScheduledTone scheduled{tone, start};
  queue_.push_back(scheduled);
  if (tone.bellWhenSilent) bellStarts_.push_back(start);
  if (log_) log_->push_back(scheduled);
}

int SilentToneQueue::pending(double now) {
  retire(now);
  return static_cast<int>(queue_.size());
}

double SilentToneQueue::nextChange(double now) {
  retire(now);
  return queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.front().end();
}

int SilentToneQueue::takeBells(double now) {
  int due = 0;
  while (!bellStarts_.empty() && bellStarts_.front() <= now) {
    bellStarts_.pop_front();
    ++due;
  }
  return due;
}

void SilentToneQueue::retire(double now) {
  while (!queue_.empty() && queue_.front().end() <= now) queue_.pop_front();
}

}  // namespace console
