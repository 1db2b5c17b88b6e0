#include "sound/rendered_tone_queue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace console {

RenderedToneQueue::RenderedToneQueue(std::unique_ptr<ToneDevice> device)
    : device_(std::move(device)) {}

RenderedToneQueue::RenderedToneQueue(DeviceOpener openDevice)
    : openDevice_(std::move(openDevice)) {}

void RenderedToneQueue::close() {
  // Tones still under way on the device are cut off, as at the end of a run.
  playing_ = nullptr;
  abandoned_ = nullptr;
  device_.reset();
  openDevice_ = nullptr;
}

void RenderedToneQueue::update(double now) {
  if (playing_ != nullptr) {
    const std::uint64_t frames = playing_->framesRendered();
    if (frames != lastFrames_ || playing_->pending() == 0) {
      lastFrames_ = frames;
      lastProgress_ = now;
    }
    if (device_->failed() || now - lastProgress_ > StallSeconds) {
      // What was not heard is played silently from now on, bells and all.
      for (const Tone& tone : playing_->abandon()) silent_.push(tone, now);
      abandoned_ = playing_;
      playing_ = nullptr;
    }
    return;
  }
  if (device_ == nullptr || silent_.pending(now) > 0) return;
  ToneRenderer* renderer = device_->renderer();
  if (renderer == nullptr || device_->failed()) return;
  if (renderer == abandoned_) renderer->resume();
  playing_ = renderer;
  lastFrames_ = renderer->framesRendered();
  lastProgress_ = now;
}

void RenderedToneQueue::push(const Tone& tone, double now) {
  if (openDevice_) {
    const DeviceOpener open = std::move(openDevice_);
    openDevice_ = nullptr;
    // Sound is optional: a device that cannot even be set up (no memory) leaves the queue
    // silent, with the bell for its bell tones.
    try {
      device_ = open();
    } catch (const std::exception&) {
      device_ = nullptr;
    }
  }
  update(now);
  if (playing_ == nullptr) {
    silent_.push(tone, now);
    return;
  }
  if (playing_->push(tone)) device_->wake();
}

int RenderedToneQueue::pending(double now) {
  update(now);
  return playing_ != nullptr ? playing_->pending() : silent_.pending(now);
}

double RenderedToneQueue::nextChange(double now) {
  update(now);
  if (playing_ == nullptr) return silent_.nextChange(now);
  // Never `now` itself: the caller sleeps until this time, and must not spin.
  constexpr double shortestWait = 0.002;
  return now + std::max(playing_->secondsToNextEnd(), shortestWait);
}

int RenderedToneQueue::takeBells(double now) {
  update(now);
  return silent_.takeBells(now);
}

}  // namespace console
