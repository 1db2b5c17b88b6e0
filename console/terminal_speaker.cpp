#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/speaker.h"
#include "console/tone_renderer.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// After this long without a tone the stream stops, so that waiting costs nothing.
constexpr auto IdleBeforeStop = std::chrono::seconds(2);
// How long the end of a run waits for the device thread (a sound server that hangs).
constexpr auto LongestClose = std::chrono::seconds(2);

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
extern "C" void ignoreJackMessage(const char*) {}

// The sound libraries report on stderr; a message on the screen would tear it.
void silenceSoundLibraries() {
  snd_lib_error_set_handler(ignoreAlsaMessage);
  // JACK is there only when PortAudio was built with it, so it is looked up, not linked.
  using SetHandler = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* symbol = dlsym(RTLD_DEFAULT, name)) {
      reinterpret_cast<SetHandler>(symbol)(ignoreJackMessage);
    }
  }
}

// What the program thread and the device thread share; the device thread may outlive the
// queue when the sound server hangs, so it holds its own reference.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool quit = false;
  bool done = false;
  std::unique_ptr<ToneRenderer> owned;
  std::atomic<ToneRenderer*> renderer{nullptr};
  std::atomic<bool> failed{false};
  int channels = 1;
};

int playTones(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
              PaStreamCallbackFlags, void* data) {
  const Shared& shared = *static_cast<const Shared*>(data);
  float* out = static_cast<float*>(output);
  shared.owned->render(out, frames);
  if (shared.channels == 2) {
    for (unsigned long i = frames; i-- > 0;) out[2 * i] = out[2 * i + 1] = out[i];
  }
  return paContinue;
}

PaStream* openStream(Shared& shared) {
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) return nullptr;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (info == nullptr || info->maxOutputChannels < 1) return nullptr;
  shared.owned = std::make_unique<ToneRenderer>(info->defaultSampleRate);
  for (int channels = 1; channels <= std::min(2, info->maxOutputChannels); ++channels) {
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = channels;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = info->defaultLowOutputLatency;
    shared.channels = channels;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &output, info->defaultSampleRate,
                      paFramesPerBufferUnspecified, paClipOff, playTones, &shared) == paNoError) {
      return stream;
    }
  }
  return nullptr;
}

// Starts the stream when a tone is pushed and stops it once the tones have been idle a while.
void serve(Shared& shared, PaStream* stream) {
  ToneRenderer& renderer = *shared.owned;
  bool running = false;
  Clock::time_point lastTone = Clock::now();
  std::unique_lock lock(shared.mutex);
  while (!shared.quit) {
    if (!running) {
      shared.changed.wait(lock, [&] { return shared.quit || renderer.pending() > 0; });
      if (shared.quit) break;
      lock.unlock();
      const bool started = Pa_StartStream(stream) == paNoError;
      lock.lock();
      if (!started) break;
      running = true;
      lastTone = Clock::now();
      continue;
    }
    // The callback may not wake anyone, so a playing stream is looked at ten times a second.
    shared.changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return shared.quit; });
    if (shared.quit) break;
    lock.unlock();
    const bool active = Pa_IsStreamActive(stream) == 1;
    bool stop = false;
    if (renderer.pending() > 0) {
      lastTone = Clock::now();
    } else if (Clock::now() - lastTone >= IdleBeforeStop) {
      stop = true;
      Pa_StopStream(stream);
    }
    lock.lock();
    if (!active) break;
    if (stop) running = false;
  }
  if (!shared.quit) shared.failed = true;
  lock.unlock();
  // Stopping rather than aborting lets what is already buffered be heard.
  if (running) Pa_StopStream(stream);
}

void runDevice(std::shared_ptr<Shared> shared) {
  silenceSoundLibraries();
  if (Pa_Initialize() == paNoError) {
    bool quit = false;
    {
      const std::lock_guard lock(shared->mutex);
      quit = shared->quit;
    }
    PaStream* stream = quit ? nullptr : openStream(*shared);
    if (stream != nullptr) {
      shared->renderer = shared->owned.get();
      serve(*shared, stream);
      Pa_CloseStream(stream);
    }
    Pa_Terminate();
  }
  const std::lock_guard lock(shared->mutex);
  shared->done = true;
  shared->changed.notify_all();
}

class PortAudioDevice : public ToneDevice {
 public:
  PortAudioDevice() : shared_(std::make_shared<Shared>()) {
    // The program's signal handlers only record; a signal taken on this thread or on the
    // audio threads it starts would not wake the program's wait, so they take none.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    worker_ = std::thread(runDevice, shared_);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  ~PortAudioDevice() override {
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->changed.notify_all();
    const bool ended = shared_->changed.wait_for(lock, LongestClose, [&] { return shared_->done; });
    lock.unlock();
    if (ended) {
      worker_.join();
    } else {
      worker_.detach();
    }
  }

  ToneRenderer* renderer() override { return shared_->renderer.load(); }
  bool failed() override { return shared_->failed.load(); }
  void wake() override {
    { const std::lock_guard lock(shared_->mutex); }
    shared_->changed.notify_all();
  }

 private:
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<ToneQueue> openSpeaker() {
  return std::make_unique<RenderedToneQueue>(std::make_unique<PortAudioDevice>());
}

}  // namespace console
