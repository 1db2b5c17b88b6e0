// Queued tones as square waves in a sample buffer, and the tone queue that plays them on a
// sound device when there is one and keeps the silent queue's timing when there is not.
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
  // Frames of silence rendered since the last tone ended; 0 while a tone is pending. Any
  // thread.
  std::uint64_t framesSinceSound() const;

  // Consumer. Fills `out` with the next `frames` samples: the queued tones back to back,
  // silence when none is left.
  void render(float* out, std::size_t frames);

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

// What the queue needs of a sound device.
class ToneDevice {
 public:
  virtual ~ToneDevice() = default;
  // The renderer the device plays, once the device is open; nullptr before, and for good
  // when there is no device. Any thread.
  virtual ToneRenderer* renderer() = 0;
  // True once the device has stopped working: it will render nothing more.
  virtual bool failed() = 0;
  // A tone has been pushed to the renderer; a device that stopped while idle starts again.
  virtual void wake() = 0;
};

// The tone queue of a run with sound. Until the device plays, and from the moment it fails,
// it is exactly the silent queue; while the device plays, pending() follows the renderer.
// The device takes over only once the silent queue is empty, so no tone loses its timing.
// After a stall the tones go back to the device once those it held have played silently.
class RenderedToneQueue : public ToneQueue {
 public:
  // A renderer that makes no progress for this long with tones pending has stalled.
  static constexpr double StallSeconds = 1.0;

  // Without a device (nullptr) the queue is silent for good.
  explicit RenderedToneQueue(std::unique_ptr<ToneDevice> device);

  void push(const Tone& tone, double now) override;
  int pending(double now) override;
  double nextChange(double now) override;
  int takeBells(double now) override;

  // True while tones go to the device.
  bool playing() const { return playing_ != nullptr; }

 private:
  void update(double now);

  std::unique_ptr<ToneDevice> device_;
  SilentToneQueue silent_;
  ToneRenderer* playing_ = nullptr;
  ToneRenderer* abandoned_ = nullptr;
  std::uint64_t lastFrames_ = 0;
  double lastProgress_ = 0;
};

}  // namespace console
