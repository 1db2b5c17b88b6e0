#include <dlfcn.h>
#include <portaudio.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "sound/audio_device.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// The stream stops this long after the last tone has left its buffer.
constexpr double AfterLastTone = 0.03;
constexpr auto PollWhilePlaying = std::chrono::milliseconds(25);
// The first milliseconds of a freshly started stream do not reach the sound server's output,
// so a stream starts with this much silence and the first tone is heard whole.
constexpr double LeadOnStart = 0.02;
// How long the end of a run waits for the device thread (a sound server that hangs).
constexpr auto LongestClose = std::chrono::seconds(1);

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
extern "C" void ignoreJackMessage(const char*) {}

// The sound libraries report on stderr; a message on the screen would tear it. ALSA and
// JACK are there only as far as PortAudio brought them in, so they are looked up.
void silenceSoundLibraries() {
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (void* symbol = dlsym(alsa, "snd_lib_error_set_handler")) {
      reinterpret_cast<SetHandler>(symbol)(ignoreAlsaMessage);
    }
  }
  if (void* jack = dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD)) {
    using SetHandler = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
      if (void* symbol = dlsym(jack, name)) reinterpret_cast<SetHandler>(symbol)(ignoreJackMessage);
    }
  }
}

// PortAudio is loaded by the device thread, not when the program starts: its libraries
// (and the sound server's, which come with them) then cost start-up nothing, and a machine
// without them still runs the program, silently. Loaded once and never unloaded.
struct PortAudio {
  decltype(&Pa_Initialize) Initialize = nullptr;
  decltype(&Pa_Terminate) Terminate = nullptr;
  decltype(&Pa_GetDefaultOutputDevice) GetDefaultOutputDevice = nullptr;
  decltype(&Pa_GetDeviceInfo) GetDeviceInfo = nullptr;
  decltype(&Pa_OpenStream) OpenStream = nullptr;
  decltype(&Pa_StartStream) StartStream = nullptr;
  decltype(&Pa_StopStream) StopStream = nullptr;
  decltype(&Pa_AbortStream) AbortStream = nullptr;
  decltype(&Pa_CloseStream) CloseStream = nullptr;
  decltype(&Pa_IsStreamActive) IsStreamActive = nullptr;
  decltype(&Pa_GetStreamInfo) GetStreamInfo = nullptr;
};

const PortAudio* loadPortAudio() {
  static const PortAudio* const loaded = []() -> const PortAudio* {
    void* library = nullptr;
    for (const char* name : {"libportaudio.so.2", "libportaudio.so", "libportaudio.2.dylib"}) {
      if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    }
    if (library == nullptr) return nullptr;
    auto* pa = new PortAudio;
    bool complete = true;
    const auto bind = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      complete = complete && function != nullptr;
    };
    bind(pa->Initialize, "Pa_Initialize");
    bind(pa->Terminate, "Pa_Terminate");
    bind(pa->GetDefaultOutputDevice, "Pa_GetDefaultOutputDevice");
    bind(pa->GetDeviceInfo, "Pa_GetDeviceInfo");
    bind(pa->OpenStream, "Pa_OpenStream");
    bind(pa->StartStream, "Pa_StartStream");
    bind(pa->StopStream, "Pa_StopStream");
    bind(pa->AbortStream, "Pa_AbortStream");
    bind(pa->CloseStream, "Pa_CloseStream");
    bind(pa->IsStreamActive, "Pa_IsStreamActive");
    bind(pa->GetStreamInfo, "Pa_GetStreamInfo");
    return complete ? pa : nullptr;
  }();
  return loaded;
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
  // Silence to play before the tones when the stream starts; set only while it is stopped.
  unsigned long leadLeft = 0;
};

int playTones(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
              PaStreamCallbackFlags, void* data) {
  Shared& shared = *static_cast<Shared*>(data);
  float* out = static_cast<float*>(output);
  const unsigned long lead = std::min(shared.leadLeft, frames);
  shared.leadLeft -= lead;
  std::fill(out, out + lead, 0.0f);
  shared.owned->render(out + lead, frames - lead);
  if (shared.channels == 2) {
    for (unsigned long i = frames; i-- > 0;) out[2 * i] = out[2 * i + 1] = out[i];
  }
  return paContinue;
}

PaStream* openStream(const PortAudio& pa, Shared& shared) {
  const PaDeviceIndex device = pa.GetDefaultOutputDevice();
  if (device == paNoDevice) return nullptr;
  const PaDeviceInfo* info = pa.GetDeviceInfo(device);
  if (info == nullptr || info->maxOutputChannels < 1) return nullptr;
  shared.owned = std::make_unique<ToneRenderer>(info->defaultSampleRate);
  for (int channels = 1; channels <= std::min(2, info->maxOutputChannels); ++channels) {
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = channels;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = info->defaultHighOutputLatency;
    shared.channels = channels;
    PaStream* stream = nullptr;
    if (pa.OpenStream(
            &stream, nullptr, &output, info->defaultSampleRate, paFramesPerBufferUnspecified,
            paClipOff | paPrimeOutputBuffersUsingStreamCallback, playTones, &shared) == paNoError) {
      return stream;
    }
  }
  return nullptr;
}

// Sleeps until `done` holds or `seconds` have passed, polling as a playing stream must:
// the callback wakes no one.
template <typename Done>
void pollFor(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, double seconds,
             Done done) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && Clock::now() < until) {
    changed.wait_for(lock, std::chrono::milliseconds(5));
  }
}

// Starts the stream when a tone is pushed and stops it once the last tone has been heard, so
// that waiting between tones costs nothing. Stopping drops what is still buffered, hence
// the wait for the buffer to play out first.
void serve(const PortAudio& pa, Shared& shared, PaStream* stream) {
  ToneRenderer& renderer = *shared.owned;
  const double latency = pa.GetStreamInfo(stream)->outputLatency;
  const auto heardOut =
      static_cast<std::uint64_t>((latency + AfterLastTone) * renderer.sampleRate());
  const auto playedOut = [&] { return renderer.framesSinceSound() >= heardOut; };
  const auto lead = static_cast<unsigned long>(LeadOnStart * renderer.sampleRate());
  bool running = false;
  std::unique_lock lock(shared.mutex);
  while (!shared.quit) {
    if (!running) {
      shared.changed.wait(lock, [&] { return shared.quit || renderer.pending() > 0; });
      if (shared.quit) break;
      shared.leadLeft = lead;
      lock.unlock();
      const bool started = pa.StartStream(stream) == paNoError;
      lock.lock();
      if (!started) break;
      running = true;
      continue;
    }
    shared.changed.wait_for(lock, PollWhilePlaying, [&] { return shared.quit; });
    if (shared.quit) break;
    lock.unlock();
    const bool active = pa.IsStreamActive(stream) == 1;
    const bool stop = active && playedOut();
    if (stop) pa.StopStream(stream);
    lock.lock();
    if (!active) break;
    if (stop) running = false;
  }
  if (!shared.quit) shared.failed = true;
  if (running && shared.quit && renderer.pending() == 0) {
    // The end of the program: what the program waited for should be heard to its end.
    pollFor(lock, shared.changed, latency + AfterLastTone + 0.2, playedOut);
  }
  lock.unlock();
  if (running) pa.AbortStream(stream);
}

bool quitting(Shared& shared) {
  const std::lock_guard lock(shared.mutex);
  return shared.quit;
}

void runDevice(std::shared_ptr<Shared> shared) {
  // PortAudio is one library state for the process: a device thread that an earlier queue
  // left behind in a hanging sound server has it until that returns. Never destroyed, as
  // such a thread may still hold it when the process exits.
  static std::mutex& portAudio = *new std::mutex;
  {
    const std::lock_guard inUse(portAudio);
    const PortAudio* library = loadPortAudio();
    silenceSoundLibraries();
    if (library != nullptr && !quitting(*shared) && library->Initialize() == paNoError) {
      const PortAudio& pa = *library;
      PaStream* stream = quitting(*shared) ? nullptr : openStream(pa, *shared);
      if (stream != nullptr) {
        shared->renderer = shared->owned.get();
        serve(pa, *shared, stream);
        pa.CloseStream(stream);
      }
      pa.Terminate();
    }
  }
  const std::lock_guard lock(shared->mutex);
  shared->done = true;
  shared->changed.notify_all();
}

class PortAudioDevice : public ToneDevice {
 public:
  PortAudioDevice() : shared_(std::make_shared<Shared>()) {
    // The program's signal handlers only record; a signal taken on this thread or on the
    // audio threads it starts would not wake the program's wait, so they take none but the
    // faults of their own, whose handler must still run to give the terminal back.
    sigset_t blocked, previous;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
      sigdelset(&blocked, fault);
    }
    pthread_sigmask(SIG_SETMASK, &blocked, &previous);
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

std::unique_ptr<ToneDevice> openAudioDevice() {
  return std::make_unique<PortAudioDevice>();
}

}  // namespace console
