/*
 * Turns queued tones into square-wave samples, passing them between two threads through a ring of
 * slots without a mutex. The producer fills a slot and then advances head_; render() plays from
 * tail_ and advances it as each tone ends. access_ guards the rest: render() holds it for one
 * buffer, and abandon() takes it over, so the producer may touch the consumer's state until
 * resume() gives it back.
 */
#include "sound/tone_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace console {

ToneRenderer::ToneRenderer(double sampleRate) : rate_(sampleRate) {}

bool ToneRenderer::push(const Tone& tone) {
  if (access_.load(std::memory_order_acquire) == abandoned) return false;
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  // Both counters only grow and are reduced modulo Slots on access, so their difference is the
  // fill: head 70 and tail 6 make 64, which is full.
  if (head - tail_.load(std::memory_order_acquire) >= Slots) return false;
  slots_[head % Slots] = tone;
  // Published after the slot is written, so a consumer that sees the new head also sees the whole
  // tone.
  head_.store(head + 1, std::memory_order_release);
  return true;
}

int ToneRenderer::pending() const {
  // The tail is read first: the head never falls behind it, so the difference cannot be negative.
  const std::uint64_t tail = tail_.load(std::memory_order_acquire);
  return static_cast<int>(head_.load(std::memory_order_acquire) - tail);
}

double ToneRenderer::secondsToNextEnd() const {
  const std::uint64_t tail = tail_.load(std::memory_order_acquire);
  if (tail == head_.load(std::memory_order_acquire)) {
    return std::numeric_limits<double>::infinity();
  }
  const std::uint64_t end = currentEnd_.load(std::memory_order_acquire);
  const std::uint64_t done = rendered_.load(std::memory_order_acquire);
  if (end > done) return static_cast<double>(end - done) / rate_;
  // The front tone has not begun: the slot stays as it is until this thread reuses it.
  return slots_[tail % Slots].seconds();
}

void ToneRenderer::begin(std::uint64_t at) {
  const Tone& tone = slots_[tail_.load(std::memory_order_relaxed) % Slots];
  // Carrying the fraction keeps a tune from drifting: two tones of 100.5 frames get 100 and 101.
  const double exact = std::max(0.0, tone.seconds() * rate_) + carry_;
  const double whole = std::floor(exact);
  carry_ = exact - whole;
  left_ = static_cast<std::uint64_t>(whole);
  // A pitch at or above half the sample rate becomes a rest of the same length.
  step_ = tone.frequency > 0 && tone.frequency < rate_ / 2 ? tone.frequency / rate_ : 0;
  active_ = true;
  currentEnd_.store(at + left_, std::memory_order_release);
}

std::size_t ToneRenderer::render(float* out, std::size_t frames) {
  const std::uint64_t start = rendered_.load(std::memory_order_relaxed);
  int expected = idle;
  // This fails only while abandoned; the silence still counts as rendered frames.
  if (!access_.compare_exchange_strong(expected, rendering, std::memory_order_acquire)) {
    std::fill(out, out + frames, 0.0f);
    rendered_.store(start + frames, std::memory_order_release);
    return 0;
  }
  std::size_t i = 0;
  while (i < frames) {
    if (!active_) {
      if (tail_.load(std::memory_order_relaxed) == head_.load(std::memory_order_acquire)) break;
      begin(start + i);
    }
    // A tone of zero frames gives n = 0 and is retired in this same pass.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, frames - i));
    // The phase runs on from one tone into the next, so a change of pitch moves the next
    // edge of the wave and adds none: no click and no gap between tones.
    if (step_ == 0) {
      std::fill(out + i, out + i + n, 0.0f);
    } else {
      for (std::size_t k = i; k < i + n; ++k) {
        out[k] = phase_ < 0.5 ? Amplitude : -Amplitude;
        phase_ += step_;
        if (phase_ >= 1) phase_ -= 1;
      }
    }
    i += n;
    left_ -= n;
    if (left_ == 0) {
      active_ = false;
      tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
  }
  if (i < frames) {
    // Run out: the next tone starts its own run, on a rising edge.
    std::fill(out + i, out + frames, 0.0f);
    phase_ = 0;
    carry_ = 0;
  }
  rendered_.store(start + frames, std::memory_order_release);
  access_.store(idle, std::memory_order_release);
  return i;
}

std::vector<Tone> ToneRenderer::abandon() {
  // A failed exchange overwrites `expected`, so it is reset before each retry.
  for (int expected = idle;
       !access_.compare_exchange_weak(expected, abandoned, std::memory_order_acquire);
       expected = idle) {
    if (expected == abandoned) return {};
    std::this_thread::yield();
  }
  std::vector<Tone> left;
  const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  const std::uint64_t head = head_.load(std::memory_order_relaxed);
  for (std::uint64_t q = tail; q < head; ++q) {
    Tone tone = slots_[q % Slots];
    if (q == tail && active_) {
      // With 11025 frames left at a rate of 44100, this is 0.25 seconds' worth of ticks.
      tone.ticks = static_cast<double>(left_) / rate_ * TicksPerSecond;
      tone.bellWhenSilent = false;
    }
    left.push_back(tone);
  }
  active_ = false;
  // Writing the consumer's counter is allowed here because render() is shut out.
  tail_.store(head, std::memory_order_release);
  return left;
}

void ToneRenderer::resume() {
  if (access_.load(std::memory_order_relaxed) != abandoned) return;
  phase_ = 0;
  carry_ = 0;
  access_.store(idle, std::memory_order_release);
}

}  // namespace console
