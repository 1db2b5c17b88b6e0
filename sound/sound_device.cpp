#include "sound/sound_device.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace console {

namespace {

// How long the end of a run waits for the device thread (a sound server that hangs).
constexpr auto LongestClose = std::chrono::seconds(1);
// The thread runs the sound libraries' calls and a small render buffer, nothing deep.
constexpr std::size_t ThreadStack = 512 * 1024;

}  // namespace

// What the program's thread and the device thread share; the device thread may outlive the
// device when a sound server hangs, so it holds its own reference.
struct SoundDevice::Shared {
  Shared(double rate, std::vector<OutputMaker> makers)
      : renderer(rate), outputs(std::move(makers)) {}

  ToneRenderer renderer;
  std::vector<OutputMaker> outputs;
  std::atomic<bool> failed{false};

  std::mutex mutex;
  std::condition_variable changed;
  SoundOutput* current = nullptr;  // The output being opened or played; under `mutex`.
  bool quit = false;
  bool done = false;
  std::shared_ptr<Shared> self;  // The thread's reference, handed over at its start.
};

namespace {

void* runDevice(void* data) {
  auto* shared = static_cast<SoundDevice::Shared*>(data);
  const std::shared_ptr<SoundDevice::Shared> keep = std::move(shared->self);
  bool played = false;
  for (const OutputMaker& make : keep->outputs) {
    {
      const std::lock_guard lock(keep->mutex);
      if (keep->quit) break;
    }
    std::unique_ptr<SoundOutput> output = make();
    if (output == nullptr) continue;
    {
      const std::lock_guard lock(keep->mutex);
      if (keep->quit) break;
      keep->current = output.get();
    }
    played = output->open();
    // Failing to play means the output broke: the queue plays on silently, rather than
    // waiting for another way out halfway through a tune.
    if (played && !output->play(keep->renderer)) keep->failed = true;
    {
      const std::lock_guard lock(keep->mutex);
      keep->current = nullptr;
    }
    if (played) break;
  }
  // What the libraries allocated while trying is given back to the system.
  if (!played) malloc_trim(0);
  const std::lock_guard lock(keep->mutex);
  if (!played) keep->failed = true;
  keep->done = true;
  keep->changed.notify_all();
  return nullptr;
}

}  // namespace

bool startQuietThread(void* (*run)(void*), void* data) {
  // The program's signal handlers only record; a signal taken on this thread would not wake
  // the program's wait, so it takes none but its own faults, whose handler must still run
  // to give the terminal back.
  sigset_t blocked, previous;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, ThreadStack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, run, data) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  return started;
}

SoundDevice::SoundDevice(double sampleRate, std::vector<OutputMaker> outputs,
                         ThreadStarter startThread)
    : shared_(std::make_shared<Shared>(sampleRate, std::move(outputs))) {
  shared_->self = shared_;
  started_ = startThread(runDevice, shared_.get());
  if (!started_) {
    shared_->self.reset();
    shared_->failed = true;
  }
}

SoundDevice::~SoundDevice() {
  if (!started_) return;
  std::unique_lock lock(shared_->mutex);
  shared_->quit = true;
  if (shared_->current != nullptr) shared_->current->stop();
  // Detached: a thread held up in a hanging sound server ends on its own, with its share.
  shared_->changed.wait_for(lock, LongestClose, [&] { return shared_->done; });
}

ToneRenderer* SoundDevice::renderer() {
  return &shared_->renderer;
}

bool SoundDevice::failed() {
  return shared_->failed.load();
}

void SoundDevice::wake() {
  const std::lock_guard lock(shared_->mutex);
  if (shared_->current != nullptr) shared_->current->wake();
}

}  // namespace console
