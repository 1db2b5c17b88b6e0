// The tone device of a real run: one thread that plays the renderer through the first way
// out to the speakers that opens.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "sound/rendered_tone_queue.h"
#include "sound/tone_renderer.h"

namespace console {

// One way to the speakers (a sound server, a sound card), opened and played on the device
// thread. wake() and stop() come from the program's thread at any time, also while open()
// is still under way.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Reaches the output; false when it is not there or stop() came first.
  virtual bool open() = 0;
  // Plays the renderer's tones as they are pushed and sleeps while none are, until stop().
  // False when the output stopped working.
  virtual bool play(ToneRenderer& renderer) = 0;
  // Tones have been pushed.
  virtual void wake() = 0;
  // The end of the run: open() and play() return soon.
  virtual void stop() = 0;
};

using OutputMaker = std::function<std::unique_ptr<SoundOutput>()>;

// Starts `run(data)` on a new thread that takes no signals; false when no thread could be
// made.
using ThreadStarter = bool (*)(void* (*run)(void*), void* data);
bool startQuietThread(void* (*run)(void*), void* data);

// Tries the outputs in turn on one thread and plays through the first that opens. Its
// renderer takes tones from the start, so the tone that opened the device is heard once
// the output is reached; if none is, the device fails and the queue plays them silently.
class SoundDevice : public ToneDevice {
 public:
  SoundDevice(double sampleRate, std::vector<OutputMaker> outputs,
              ThreadStarter startThread = startQuietThread);
  ~SoundDevice() override;

  ToneRenderer* renderer() override;
  bool failed() override;
  void wake() override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace console
