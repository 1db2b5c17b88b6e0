#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "sound/loaded_library.h"
#include "sound/system_outputs.h"

namespace console {

namespace {

using Clock = std::chrono::steady_clock;

// The stream's buffer: how far the tones are rendered ahead of the speaker, and how much
// must have played before the server asks for more. A countdown tick is shorter than the
// request size, so a running answer field costs about one server message per tick.
constexpr double BufferSeconds = 0.05;
constexpr double RequestSeconds = 0.02;
// A server that takes this long to accept the connection or the stream is not used.
constexpr auto LongestOpen = std::chrono::seconds(3);
// At the end of the run the stream plays what it holds, for no longer than this.
constexpr auto LongestDrain = std::chrono::milliseconds(300);

struct Pulse {
  decltype(&pa_mainloop_new) mainloop_new;
  decltype(&pa_mainloop_free) mainloop_free;
  decltype(&pa_mainloop_get_api) mainloop_get_api;
  decltype(&pa_mainloop_prepare) mainloop_prepare;
  decltype(&pa_mainloop_poll) mainloop_poll;
  decltype(&pa_mainloop_dispatch) mainloop_dispatch;
  decltype(&pa_mainloop_wakeup) mainloop_wakeup;
  decltype(&pa_context_new) context_new;
  decltype(&pa_context_connect) context_connect;
  decltype(&pa_context_get_state) context_get_state;
  decltype(&pa_context_disconnect) context_disconnect;
  decltype(&pa_context_unref) context_unref;
  decltype(&pa_stream_new) stream_new;
  decltype(&pa_stream_connect_playback) stream_connect_playback;
  decltype(&pa_stream_get_state) stream_get_state;
  decltype(&pa_stream_writable_size) stream_writable_size;
  decltype(&pa_stream_begin_write) stream_begin_write;
  decltype(&pa_stream_cancel_write) stream_cancel_write;
  decltype(&pa_stream_write) stream_write;
  decltype(&pa_stream_drain) stream_drain;
  decltype(&pa_stream_disconnect) stream_disconnect;
  decltype(&pa_stream_unref) stream_unref;
  decltype(&pa_operation_get_state) operation_get_state;
  decltype(&pa_operation_unref) operation_unref;
};

const Pulse* loadPulse() {
  static const Pulse* const loaded = []() -> const Pulse* {
    LoadedLibrary library("libpulse.so.0");
    if (!library.loaded()) return nullptr;
    static Pulse pa;
    library.bind(pa.mainloop_new, "pa_mainloop_new");
    library.bind(pa.mainloop_free, "pa_mainloop_free");
    library.bind(pa.mainloop_get_api, "pa_mainloop_get_api");
    library.bind(pa.mainloop_prepare, "pa_mainloop_prepare");
    library.bind(pa.mainloop_poll, "pa_mainloop_poll");
    library.bind(pa.mainloop_dispatch, "pa_mainloop_dispatch");
    library.bind(pa.mainloop_wakeup, "pa_mainloop_wakeup");
    library.bind(pa.context_new, "pa_context_new");
    library.bind(pa.context_connect, "pa_context_connect");
    library.bind(pa.context_get_state, "pa_context_get_state");
    library.bind(pa.context_disconnect, "pa_context_disconnect");
    library.bind(pa.context_unref, "pa_context_unref");
    library.bind(pa.stream_new, "pa_stream_new");
    library.bind(pa.stream_connect_playback, "pa_stream_connect_playback");
    library.bind(pa.stream_get_state, "pa_stream_get_state");
    library.bind(pa.stream_writable_size, "pa_stream_writable_size");
    library.bind(pa.stream_begin_write, "pa_stream_begin_write");
    library.bind(pa.stream_cancel_write, "pa_stream_cancel_write");
    library.bind(pa.stream_write, "pa_stream_write");
    library.bind(pa.stream_drain, "pa_stream_drain");
    library.bind(pa.stream_disconnect, "pa_stream_disconnect");
    library.bind(pa.stream_unref, "pa_stream_unref");
    library.bind(pa.operation_get_state, "pa_operation_get_state");
    library.bind(pa.operation_unref, "pa_operation_unref");
    return library.complete() ? &pa : nullptr;
  }();
  return loaded;
}

std::uint32_t bytesOf(double seconds, double rate) {
  return static_cast<std::uint32_t>(seconds * rate) * sizeof(float);
}

// The mainloop is this thread's own: it sleeps in its poll until the server sends a
// message or the program wakes it, and every wake-up ends in feed(), the one place that
// writes to the stream.
class PulseOutput : public SoundOutput {
 public:
  explicit PulseOutput(double rate) : rate_(rate) {}

  ~PulseOutput() override {
    if (stream_ != nullptr) {
      pa_->stream_disconnect(stream_);
      pa_->stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_->context_disconnect(context_);
      pa_->context_unref(context_);
    }
    if (pa_mainloop* mainloop = mainloop_.load()) {
      // wake() and stop() are over: the device no longer reaches this output.
      pa_->mainloop_free(mainloop);
    }
  }

  bool open() override {
    pa_ = loadPulse();
    if (pa_ == nullptr) return false;
    pa_mainloop* mainloop = pa_->mainloop_new();
    if (mainloop == nullptr) return false;
    mainloop_.store(mainloop);
    if (stopping_.load()) return false;
    context_ = pa_->context_new(pa_->mainloop_get_api(mainloop), "KAVOR");
    // One attempt at the server the desktop names, and none at starting one.
    if (context_ == nullptr ||
        pa_->context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return false;
    }
    const auto deadline = Clock::now() + LongestOpen;
    if (!waitUntil(deadline, [&] { return contextState() == PA_CONTEXT_READY; })) return false;

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate_), 1};
    stream_ = pa_->stream_new(context_, "tones", &spec, nullptr);
    if (stream_ == nullptr) return false;
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = bytesOf(BufferSeconds, rate_);
    buffer.minreq = bytesOf(RequestSeconds, rate_);
    // Playing starts with the first sample written, and stops where the tones run out.
    buffer.prebuf = sizeof(float);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    // No automatic timing updates: the stream sends nothing while no tone is pending.
    if (pa_->stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                     nullptr) < 0) {
      return false;
    }
    return waitUntil(deadline, [&] { return streamState() == PA_STREAM_READY; });
  }

  bool play(ToneRenderer& renderer) override {
    while (!stopping_.load()) {
      if (!feed(renderer) || !iterate(-1) || !good()) return false;
    }
    // The end of the run: the tones the program waited for are heard to their end.
    feed(renderer);
    if (pa_operation* drained = pa_->stream_drain(stream_, nullptr, nullptr)) {
      const auto deadline = Clock::now() + LongestDrain;
      waitUntil(
          deadline, [&] { return pa_->operation_get_state(drained) != PA_OPERATION_RUNNING; },
          /*evenWhenStopping=*/true);
      pa_->operation_unref(drained);
    }
    return true;
  }

  void wake() override {
    if (pa_mainloop* mainloop = mainloop_.load()) pa_->mainloop_wakeup(mainloop);
  }

  void stop() override {
    stopping_.store(true);
    wake();
  }

 private:
  pa_context_state_t contextState() const { return pa_->context_get_state(context_); }
  pa_stream_state_t streamState() const { return pa_->stream_get_state(stream_); }
  bool good() const {
    return PA_CONTEXT_IS_GOOD(contextState()) && PA_STREAM_IS_GOOD(streamState());
  }

  // One round of the mainloop: waits up to `timeout` microseconds (-1: for ever) for a
  // message or a wake-up and handles it.
  bool iterate(int timeout) {
    pa_mainloop* mainloop = mainloop_.load();
    return pa_->mainloop_prepare(mainloop, timeout) >= 0 && pa_->mainloop_poll(mainloop) >= 0 &&
           pa_->mainloop_dispatch(mainloop) >= 0;
  }

  template <typename Done>
  bool waitUntil(Clock::time_point deadline, Done done, bool evenWhenStopping = false) {
    while (!done()) {
      if (!evenWhenStopping && stopping_.load()) return false;
      if (context_ != nullptr && !PA_CONTEXT_IS_GOOD(contextState())) return false;
      if (stream_ != nullptr && !PA_STREAM_IS_GOOD(streamState())) return false;
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !iterate(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  // Writes as much of the pending tones as the stream has room for, and no silence after
  // them: the stream runs dry where the tones end and starts again with the next one.
  bool feed(ToneRenderer& renderer) {
    std::size_t room = pa_->stream_writable_size(stream_);
    if (room == static_cast<std::size_t>(-1)) return false;
    room -= room % sizeof(float);
    while (room > 0 && renderer.pending() > 0) {
      void* data = nullptr;
      std::size_t bytes = room;
      if (pa_->stream_begin_write(stream_, &data, &bytes) < 0 || data == nullptr) return false;
      bytes = std::min(bytes - bytes % sizeof(float), room);
      const std::size_t frames = bytes / sizeof(float);
      const std::size_t heard = renderer.render(static_cast<float*>(data), frames);
      if (heard == 0) {
        pa_->stream_cancel_write(stream_);
        break;
      }
      if (pa_->stream_write(stream_, data, heard * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) <
          0) {
        return false;
      }
      room -= heard * sizeof(float);
      if (heard < frames) break;
    }
    return true;
  }

  const double rate_;
  const Pulse* pa_ = nullptr;
  std::atomic<pa_mainloop*> mainloop_{nullptr};
  std::atomic<bool> stopping_{false};
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundOutput> makePulseOutput(double sampleRate) {
  return std::make_unique<PulseOutput>(sampleRate);
}

}  // namespace console
