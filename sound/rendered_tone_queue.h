// The tone queue of a run with sound: the silent queue's timing, handed over to a sound
// device's renderer while the device plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/tone_queue.h"
#include "sound/tone_renderer.h"

namespace console {

// What the queue needs of a sound device.
class ToneDevice {
 public:
  virtual ~ToneDevice() = default;
  // The renderer the device plays, once the device is open; nullptr before, and for good
  // when there is no device. Any thread.
  virtual ToneRenderer* renderer() = 0;
  // True once the device has stopped working (or never reached the sound output): it will
  // render nothing more.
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
  using DeviceOpener = std::function<std::unique_ptr<ToneDevice>()>;

  // A renderer that makes no progress for this long with tones pending has stalled.
  static constexpr double StallSeconds = 1.0;

  // Without a device (nullptr) the queue is silent.
  explicit RenderedToneQueue(std::unique_ptr<ToneDevice> device = nullptr);
  // Opens its device when sound is first due, with the first tone pushed: a run that never
  // sounds a tone pays nothing for sound.
  explicit RenderedToneQueue(DeviceOpener openDevice);
  // Closes the device: the queue is silent from now on, with its timing kept.
  void close() override;

  void push(const Tone& tone, double now) override;
  int pending(double now) override;
  double nextChange(double now) override;
  int takeBells(double now) override;

  // True while tones go to the device.
  bool playing() const { return playing_ != nullptr; }

 private:
  void update(double now);

  DeviceOpener openDevice_;
  std::unique_ptr<ToneDevice> device_;
  SilentToneQueue silent_;
  ToneRenderer* playing_ = nullptr;
  ToneRenderer* abandoned_ = nullptr;
  std::uint64_t lastFrames_ = 0;
  double lastProgress_ = 0;
};

}  // namespace console
