// Queued tones as square waves in a sample buffer, rendered for a sound device.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/tone_queue.h"

namespace console {

// One producer thread pushes tones, one consumer (the audio callback) renders them. The
// consumer's side never locks, allocates or waits.
class ToneRenderer {
 public:
  static constexpr int Slots = 64;
  static constexpr float Amplitude = 0.2f;

  explicit ToneRenderer(double sampleRate);

  double sampleRate() const { return rate_; }

  // Producer. Queues the tone after those pushed before; false when every slot is taken.
  bool push(const Tone& tone);
  // Tones pushed and not yet rendered to their last sample. Any thread.
  int pending() const;
  // Producer. How long until the tone being rendered ends, in seconds of rendered sound;
  // infinity when nothing is pending.
  double secondsToNextEnd() const;
  // Frames rendered since construction. Any thread.
  std::uint64_t framesRendered() const { return rendered_.load(std::memory_order_acquire); }

  // Consumer. Fills `out` with the next `frames` samples: the queued tones back to back,
  // silence when none is left. Returns how many frames hold tones; the rest is that silence,
  // which a device that can run dry need not play.
  std::size_t render(float* out, std::size_t frames);

  // Producer. Takes back the tones not yet rendered to their end, the one under way with
  // what is left of it and no bell, since it has been heard. Until resume(), render() gives
  // silence and push() refuses. Waits for a render() under way to return.
  std::vector<Tone> abandon();
  // Producer. Takes tones again after abandon().
  void resume();

 private:
  enum Access : int { idle, rendering, abandoned };

  void begin(std::uint64_t at);

  const double rate_;
  std::array<Tone, Slots> slots_{};
  std::atomic<std::uint64_t> head_{0};  // Tones pushed. Written by the producer.
  std::atomic<std::uint64_t> tail_{0};  // Tones rendered to their end. Written by the consumer.
  std::atomic<std::uint64_t> rendered_{0};
  std::atomic<std::uint64_t> currentEnd_{0};  // Frame at which the tone under way ends.
  std::atomic<int> access_{idle};

  // Consumer state.
  bool active_ = false;     // The tone at tail_ has begun.
  std::uint64_t left_ = 0;  // Its frames still to render.
  double step_ = 0;         // Its cycles per frame; 0 for a rest.
  double phase_ = 0;        // In cycles, [0, 1).
  double carry_ = 0;        // The fraction of a frame the tones so far were short of.
};

}  // namespace console
