/*
 * Plays rendered tones on ALSA's default device, through a libasound that is loaded at run time
 * and not linked. open() fetches the function table, turns down a default device that leads to a
 * sound server, then opens the device and sizes the buffers; play() relies on all of that having
 * succeeded. play() carries samples from the renderer to blocking writes, one period at a time,
 * until it is stopped or a write cannot be recovered. As it holds its own thread, wake() and
 * stop() reach it from another one through an atomic flag, a mutex and a condition.
 */
#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "sound/loaded_library.h"
#include "sound/system_outputs.h"

namespace console {

namespace {

// How far the tones are rendered ahead of the speaker.
constexpr unsigned BufferMicroseconds = 50000;

// The types come from ALSA's header, so calls through the table are checked like direct ones.
// `config` points to a variable of the library, not a function, and is read afresh after each
// update.
struct Alsa {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  snd_config_t** config;
  decltype(&snd_config_update) config_update;
  decltype(&snd_config_update_free_global) config_update_free_global;
  decltype(&snd_config_search_definition) config_search_definition;
  decltype(&snd_config_search) config_search;
  decltype(&snd_config_get_string) config_get_string;
  decltype(&snd_config_delete) config_delete;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_get_params) pcm_get_params;
  decltype(&snd_pcm_sw_params_malloc) pcm_sw_params_malloc;
  decltype(&snd_pcm_sw_params_free) pcm_sw_params_free;
  decltype(&snd_pcm_sw_params_current) pcm_sw_params_current;
  decltype(&snd_pcm_sw_params_set_start_threshold) pcm_sw_params_set_start_threshold;
  decltype(&snd_pcm_sw_params) pcm_sw_params;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drain) pcm_drain;
};

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The static makes this run once: a failed load is remembered as null and not tried again.
const Alsa* loadAlsa() {
  static const Alsa* const loaded = []() -> const Alsa* {
    LoadedLibrary library("libasound.so.2");
    if (!library.loaded()) return nullptr;
    static Alsa alsa;
    library.bind(alsa.lib_error_set_handler, "snd_lib_error_set_handler");
    library.bind(alsa.config, "snd_config");
    library.bind(alsa.config_update, "snd_config_update");
    library.bind(alsa.config_update_free_global, "snd_config_update_free_global");
    library.bind(alsa.config_search_definition, "snd_config_search_definition");
    library.bind(alsa.config_search, "snd_config_search");
    library.bind(alsa.config_get_string, "snd_config_get_string");
    library.bind(alsa.config_delete, "snd_config_delete");
    library.bind(alsa.pcm_open, "snd_pcm_open");
    library.bind(alsa.pcm_close, "snd_pcm_close");
    library.bind(alsa.pcm_set_params, "snd_pcm_set_params");
    library.bind(alsa.pcm_get_params, "snd_pcm_get_params");
    library.bind(alsa.pcm_sw_params_malloc, "snd_pcm_sw_params_malloc");
    library.bind(alsa.pcm_sw_params_free, "snd_pcm_sw_params_free");
    library.bind(alsa.pcm_sw_params_current, "snd_pcm_sw_params_current");
    library.bind(alsa.pcm_sw_params_set_start_threshold, "snd_pcm_sw_params_set_start_threshold");
    library.bind(alsa.pcm_sw_params, "snd_pcm_sw_params");
    library.bind(alsa.pcm_writei, "snd_pcm_writei");
    library.bind(alsa.pcm_recover, "snd_pcm_recover");
    library.bind(alsa.pcm_drain, "snd_pcm_drain");
    // One missing function refuses the whole table, so callers need not test single pointers.
    if (!library.complete()) return nullptr;
    // ALSA reports on stderr; a message on the screen would tear it.
    alsa.lib_error_set_handler(ignoreAlsaMessage);
    return &alsa;
  }();
  return loaded;
}

// The plugin types of ALSA's default device that lead to a sound server (tried already,
// through its own library) or to JACK.
bool leadsToAServer(const char* type) {
  // Whole names are compared: "pulse" matches, "hw" does not.
  for (const char* server : {"pulse", "pipewire", "jack"}) {
    if (std::strcmp(type, server) == 0) return true;
  }
  return false;
}

// The default device's type from ALSA's configuration, without opening it.
bool defaultIsPlayable(const Alsa& alsa) {
  if (alsa.config_update() < 0 || *alsa.config == nullptr) return false;
  snd_config_t* definition = nullptr;
  // The definition found is an expanded copy that belongs to the caller.
  if (alsa.config_search_definition(*alsa.config, "pcm", "default", &definition) < 0) return false;
  snd_config_t* typeNode = nullptr;
  const char* type = nullptr;
  // A definition whose type cannot be read is not declined. `type` points into the copy, so it is
  // judged before the delete.
  const bool declined = alsa.config_search(definition, "type", &typeNode) >= 0 &&
                        alsa.config_get_string(typeNode, &type) >= 0 && leadsToAServer(type);
  alsa.config_delete(definition);
  return !declined;
}

// Blocking writes from the device thread, which sleeps on a condition while no tone is
// pending. After the tones the device runs dry (an underrun) and is prepared again for the
// next tone.
class AlsaOutput : public SoundOutput {
 public:
  explicit AlsaOutput(double rate) : rate_(rate) {}

  ~AlsaOutput() override {
    // Also closes a device that open() opened but then could not set up.
    if (pcm_ != nullptr) alsa_->pcm_close(pcm_);
    // The configuration is only needed to open the device: its memory goes back.
    if (alsa_ != nullptr) alsa_->config_update_free_global();
  }

  bool open() override {
    alsa_ = loadAlsa();
    if (alsa_ == nullptr || stopping_.load() || !defaultIsPlayable(*alsa_)) return false;
    if (alsa_->pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      pcm_ = nullptr;
      return false;
    }
    const auto rate = static_cast<unsigned>(rate_);
    // Mono first, then stereo; if both are refused the loop leaves channels_ at 3, which the test
    // below catches. The 1 after the rate lets ALSA resample. At 48000 Hz the 50000 microseconds
    // are 2400 frames.
    for (channels_ = 1; channels_ <= 2; ++channels_) {
      if (alsa_->pcm_set_params(pcm_, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED,
                                static_cast<unsigned>(channels_), rate, 1,
                                BufferMicroseconds) == 0) {
        break;
      }
    }
    snd_pcm_uframes_t bufferSize = 0, periodSize = 0;
    if (channels_ > 2 || alsa_->pcm_get_params(pcm_, &bufferSize, &periodSize) < 0 ||
        periodSize == 0 || !startAtFirstSample()) {
      return false;
    }
    period_ = periodSize;
    mono_.resize(period_);
    interleaved_.resize(period_ * static_cast<std::size_t>(channels_));
    return true;
  }

  bool play(ToneRenderer& renderer) override {
    std::unique_lock lock(mutex_);
    while (true) {
      // The condition is tested before sleeping, so a tone queued earlier starts at once.
      changed_.wait(lock, [&] { return stopping_.load() || renderer.pending() > 0; });
      if (stopping_.load()) break;
      // Rendering and writing go on unlocked, so wake() never waits for a blocking write.
      lock.unlock();
      while (!stopping_.load() && renderer.pending() > 0) {
        const std::size_t heard = renderer.render(mono_.data(), period_);
        if (heard == 0) break;
        if (!write(heard)) return false;
        // A short block ends this round; the wait above looks at pending() again and so picks up a
        // tone added meanwhile.
        if (heard < period_) break;
      }
      lock.lock();
    }
    lock.unlock();
    // The end of the run: what the device holds is heard to its end.
    alsa_->pcm_drain(pcm_);
    return true;
  }

  // Taking the mutex, though nothing is changed under it, means play() is either asleep or yet to
  // test its condition; without it the notification could fall between the test and the sleep and
  // be lost.
  void wake() override {
    { const std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }

  void stop() override {
    // Set before waking, so that the woken condition sees it.
    stopping_.store(true);
    wake();
  }

 private:
  // A small prebuffer: the device starts with the first frame written.
  bool startAtFirstSample() {
    snd_pcm_sw_params_t* params = nullptr;
    if (alsa_->pcm_sw_params_malloc(&params) < 0) return false;
    // The current settings are read first, so only the threshold changes. With a threshold near
    // the full buffer, a short tone could stay unplayed.
    const bool set = alsa_->pcm_sw_params_current(pcm_, params) >= 0 &&
                     alsa_->pcm_sw_params_set_start_threshold(pcm_, params, 1) >= 0 &&
                     alsa_->pcm_sw_params(pcm_, params) >= 0;
    alsa_->pcm_sw_params_free(params);
    return set;
  }

  bool write(std::size_t frames) {
    const float* data = mono_.data();
    if (channels_ == 2) {
      // Each sample goes to both sides: a, b becomes a, a, b, b.
      for (std::size_t i = 0; i < frames; ++i)
        interleaved_[2 * i] = interleaved_[2 * i + 1] = mono_[i];
      data = interleaved_.data();
    }
    while (frames > 0) {
      const snd_pcm_sframes_t written = alsa_->pcm_writei(pcm_, data, frames);
      if (written == -EAGAIN) continue;
      // Neither `data` nor `frames` has moved, so the same samples are written again after
      // recovery.
      if (written < 0) {
        // The underrun after the last tone, or a suspend: prepared again, and on.
        if (alsa_->pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      // ALSA counts frames, the pointer counts floats: 100 stereo frames move it by 200.
      data += static_cast<std::size_t>(written) * static_cast<std::size_t>(channels_);
      frames -= static_cast<std::size_t>(written);
    }
    return true;
  }

  const double rate_;
  const Alsa* alsa_ = nullptr;
  snd_pcm_t* pcm_ = nullptr;
  int channels_ = 1;
  std::size_t period_ = 0;
  std::vector<float> mono_, interleaved_;
  // Atomic because open() and the playing loop read it without the mutex.
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

// Touches no library or device yet; that waits for open().
std::unique_ptr<SoundOutput> makeAlsaOutput(double sampleRate) {
  return std::make_unique<AlsaOutput>(sampleRate);
}

}  // namespace console
