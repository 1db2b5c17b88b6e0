// The tones as sound: square waves rendered sample by sample, the handoff to the audio
// callback, and the queue that follows the sound played, or plays silently without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "sound/rendered_tone_queue.h"

namespace {

using console::RenderedToneQueue;
using console::SilentToneQueue;
using console::Tone;
using console::ToneRenderer;

constexpr double Tick = 1 / console::TicksPerSecond;

struct Sound {
  std::string name;
  std::vector<Tone> tones;
};

std::vector<Tone> tonesOf(std::initializer_list<double> frequencies, double ticks) {
  std::vector<Tone> tones;
  for (double f : frequencies) tones.push_back(Tone{f, ticks});
  return tones;
}

// Every sound the program makes.
const std::vector<Sound>& programSounds() {
  static const std::vector<Sound> sounds = {
      {"beep", tonesOf({100}, 2)},
      {"GOED", tonesOf({500, 800, 500, 800, 500}, 2)},
      {"FOUT", tonesOf({100}, 10)},
      {"TIJD IS OM", tonesOf({200, 150, 100, 70, 50}, 2)},
      {"countdown tick", tonesOf({250}, 0.2)},
  };
  return sounds;
}

std::vector<float> render(ToneRenderer& renderer, std::size_t frames, std::size_t chunk) {
  std::vector<float> out(frames, 1.0f);
  for (std::size_t at = 0; at < frames; at += chunk) {
    renderer.render(out.data() + at, std::min(chunk, frames - at));
  }
  return out;
}

// Sample indices at which the wave flips between its two levels.
std::vector<std::size_t> edgesOf(const std::vector<float>& wave) {
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < wave.size(); ++i) {
    if (wave[i - 1] != 0 && wave[i] != 0 && (wave[i - 1] > 0) != (wave[i] > 0)) {
      edges.push_back(i);
    }
  }
  return edges;
}

// Where a square wave whose phase runs on through the tones, starting on a rising edge at
// `start`, flips level: every half cycle of the integrated pitch.
std::vector<double> idealEdges(const std::vector<Tone>& tones, double start, double rate) {
  std::vector<double> edges;
  double at = start, halfCycles = 0;
  for (const Tone& tone : tones) {
    const double end = at + tone.seconds() * rate;
    const double perFrame = 2 * tone.frequency / rate;
    for (double k = std::floor(halfCycles) + 1;; ++k) {
      const double t = at + (k - halfCycles) / perFrame;
      if (t >= end) break;
      edges.push_back(t);
    }
    halfCycles += (end - at) * perFrame;
    at = end;
  }
  return edges;
}

TEST(ToneRendering, EachProgramSoundHasItsPitchesAndLengthsBackToBack) {
  for (const double rate : {44100.0, 48000.0}) {
    for (const Sound& sound : programSounds()) {
      SCOPED_TRACE(sound.name + " at " + std::to_string(static_cast<int>(rate)) + " Hz");
      ToneRenderer renderer(rate);
      const std::size_t lead = 1000;
      const std::vector<float> before = render(renderer, lead, 256);
      EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](float s) { return s == 0; }))
          << "an empty queue is silent";
      for (const Tone& tone : sound.tones) ASSERT_TRUE(renderer.push(tone));

      double seconds = 0;
      for (const Tone& tone : sound.tones) seconds += tone.seconds();
      // Odd chunks, so that tones begin and end inside a callback's buffer.
      const std::vector<float> wave = render(renderer, std::size_t(seconds * rate) + 3000, 97);
      const double millisecond = rate / 1000;

      const auto first = std::find_if(wave.begin(), wave.end(), [](float s) { return s != 0; });
      ASSERT_NE(first, wave.end()) << "no sound at all";
      const auto last = std::find_if(wave.rbegin(), wave.rend(), [](float s) { return s != 0; });
      const double start = static_cast<double>(first - wave.begin());
      const double end = static_cast<double>(wave.rend() - last);
      EXPECT_NEAR(start, 0, millisecond) << "starts at the first sample after the push";
      EXPECT_NEAR(end - start, seconds * rate, millisecond) << "lasts as long as its tones";
      EXPECT_TRUE(std::all_of(first, last.base(), [](float s) { return s != 0; }))
          << "a gap between tones";
      EXPECT_TRUE(std::all_of(first, last.base(),
                              [](float s) { return std::abs(s) == ToneRenderer::Amplitude; }));
      std::vector<float> after(500);
      renderer.render(after.data(), after.size());
      EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return s == 0; }));
      EXPECT_EQ(renderer.pending(), 0);

      // Each tone's pitch, from the flips wholly inside it.
      const std::vector<std::size_t> edges = edgesOf(wave);
      double toneStart = start;
      for (const Tone& tone : sound.tones) {
        const double toneEnd = toneStart + tone.seconds() * rate;
        std::vector<std::size_t> inside;
        for (std::size_t e : edges) {
          if (e > toneStart + 2 && e < toneEnd - 2) inside.push_back(e);
        }
        ASSERT_GE(inside.size(), 3u) << tone.frequency << " Hz";
        const double halfCycle = double(inside.back() - inside.front()) / (inside.size() - 1);
        EXPECT_NEAR(rate / (2 * halfCycle), tone.frequency, tone.frequency * 0.01);
        toneStart = toneEnd;
      }

      // Every flip where a wave running on through the pitches puts it: a tone that began
      // or ended 1 ms off would move the flips after it, a click would add one.
      // Whole samples shift a flip by up to one, and tone ends rounded to a sample move the
      // flips after them by a fraction; 1 ms moves them by 14 samples or more.
      const double slack = 4;
      std::vector<double> ideal = idealEdges(sound.tones, start, rate);
      while (!ideal.empty() && ideal.back() > end - slack) ideal.pop_back();
      std::vector<std::size_t> heard;
      for (std::size_t e : edges) {
        if (e <= ideal.back() + slack) heard.push_back(e);
      }
      ASSERT_EQ(heard.size(), ideal.size());
      for (std::size_t k = 0; k < ideal.size(); ++k) {
        ASSERT_NEAR(double(heard[k]), ideal[k], slack) << "flip " << k;
      }
    }
  }
}

TEST(ToneRendering, ARunOfShortTonesDoesNotDrift) {
  // 0.2 ticks is 484.44 samples at 44.1 kHz: rounding each tone alone would lose 220.
  ToneRenderer renderer(44100);
  const int count = 50;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(renderer.push(Tone{250, 0.2}));
  const std::vector<float> wave = render(renderer, 30000, 512);
  const auto sounding = std::count_if(wave.begin(), wave.end(), [](float s) { return s != 0; });
  EXPECT_NEAR(double(sounding), count * 0.2 * Tick * 44100, 1);
}

TEST(ToneRendering, SilentToneAndInaudiblePitchRestForTheirLength) {
  ToneRenderer renderer(8000);
  ASSERT_TRUE(renderer.push(Tone{0, 1}));
  ASSERT_TRUE(renderer.push(Tone{5000, 1}));  // above half the sample rate
  ASSERT_TRUE(renderer.push(Tone{100, 1}));
  const std::size_t tick = std::size_t(Tick * 8000);
  const std::vector<float> wave = render(renderer, 3 * tick + 10, 64);
  EXPECT_TRUE(std::all_of(wave.begin(), wave.begin() + 2 * tick, [](float s) { return s == 0; }));
  EXPECT_NE(wave[2 * tick + 2], 0);
  EXPECT_EQ(renderer.pending(), 0);
}

TEST(ToneRendering, PendingFallsAsEachToneIsRenderedToItsLastSample) {
  const double rate = 44100;
  ToneRenderer renderer(rate);
  for (int i = 0; i < ToneRenderer::Slots; ++i) ASSERT_TRUE(renderer.push(Tone{250, 0.2}));
  EXPECT_FALSE(renderer.push(Tone{250, 0.2})) << "every slot is taken";
  EXPECT_EQ(renderer.pending(), ToneRenderer::Slots);

  float sample;
  std::size_t frame = 0;
  for (int done = 1; done <= 3; ++done) {
    const double end = done * 0.2 * Tick * rate;
    while (frame + 1 < end - 1) {
      renderer.render(&sample, 1);
      ++frame;
    }
    EXPECT_EQ(renderer.pending(), ToneRenderer::Slots - done + 1) << "early at frame " << frame;
    EXPECT_NEAR(renderer.secondsToNextEnd(), (end - frame) / rate, 2 / rate);
    while (renderer.pending() == ToneRenderer::Slots - done + 1) {
      renderer.render(&sample, 1);
      ++frame;
    }
    EXPECT_NEAR(double(frame), end, 1.5) << "tone " << done;
  }
  EXPECT_TRUE(renderer.push(Tone{250, 0.2})) << "a slot was freed";
}

// A device that runs dry plays only the frames that hold tones: they must end exactly where
// the tones do, and a tone pushed later must start a fresh run.
TEST(ToneRendering, RenderTellsWhereTheTonesRunOut) {
  ToneRenderer renderer(8000);
  const std::size_t beep = std::size_t(2 * Tick * 8000);  // 878.8 frames: 878
  std::vector<float> out(500);
  EXPECT_EQ(renderer.render(out.data(), out.size()), 0u) << "nothing pending";
  renderer.push(Tone{100, 2});
  EXPECT_EQ(renderer.render(out.data(), out.size()), 500u) << "a tone under way";
  EXPECT_EQ(renderer.render(out.data(), out.size()), beep - 500);
  EXPECT_EQ(out[beep - 500], 0.0f) << "silence after the tone";
  EXPECT_EQ(renderer.render(out.data(), out.size()), 0u);

  // Two tones pushed together are one run: the count spans both.
  renderer.push(Tone{100, 1});
  renderer.push(Tone{0, 1});
  std::vector<float> run(2000);
  EXPECT_EQ(renderer.render(run.data(), run.size()), std::size_t(2 * Tick * 8000));
  renderer.push(Tone{100, 2});
  EXPECT_EQ(renderer.render(out.data(), 1), 1u);
  EXPECT_EQ(out[0], ToneRenderer::Amplitude) << "a new run starts on a rising edge";
}

TEST(ToneRendering, AbandonReturnsWhatIsLeftAndRendersSilenceUntilResumed) {
  const double rate = 10000;
  ToneRenderer renderer(rate);
  renderer.push(Tone{100, 10, true});
  renderer.push(Tone{100, 2, true});
  std::vector<float> wave = render(renderer, 1000, 100);  // 0.1 s of the first tone's 0.549

  const std::vector<Tone> left = renderer.abandon();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_NEAR(left[0].seconds(), 10 * Tick - 0.1, 1.5 / rate);
  EXPECT_FALSE(left[0].bellWhenSilent) << "it has been heard";
  EXPECT_NEAR(left[1].ticks, 2, 1e-12);
  EXPECT_TRUE(left[1].bellWhenSilent);
  EXPECT_EQ(renderer.pending(), 0);
  EXPECT_FALSE(renderer.push(Tone{100, 2}));
  wave = render(renderer, 1000, 100);
  EXPECT_TRUE(std::all_of(wave.begin(), wave.end(), [](float s) { return s == 0; }));
  EXPECT_EQ(renderer.framesRendered(), 2000u) << "the clock runs on while abandoned";

  renderer.resume();
  ASSERT_TRUE(renderer.push(Tone{100, 2}));
  wave = render(renderer, 100, 100);
  EXPECT_EQ(wave[0], ToneRenderer::Amplitude) << "a fresh run starts on a rising edge";
}

TEST(ToneRendering, ProducerAndConsumerThreadsHandOffEveryToneOnce) {
  const double rate = 8000;
  ToneRenderer renderer(rate);
  const int count = 3000;
  std::vector<Tone> tones;
  std::mt19937 random(7);
  for (int i = 0; i < count; ++i) tones.push_back(Tone{400, 0.05 + (random() % 20) / 100.0});

  std::vector<float> wave;
  std::atomic<bool> producing{true};
  std::thread consumer([&] {
    std::vector<float> buffer(64);
    while (producing || renderer.pending() > 0) {
      renderer.render(buffer.data(), buffer.size());
      wave.insert(wave.end(), buffer.begin(), buffer.end());
    }
  });
  for (const Tone& tone : tones) {
    while (!renderer.push(tone)) std::this_thread::yield();
  }
  producing = false;
  consumer.join();

  // Runs may break where the consumer overtook the producer, each losing under a sample.
  double expected = 0;
  for (const Tone& tone : tones) expected += tone.seconds() * rate;
  const auto sounding = std::count_if(wave.begin(), wave.end(), [](float s) { return s != 0; });
  EXPECT_LE(double(sounding), expected + 1);
  EXPECT_GE(double(sounding), expected - count);
  EXPECT_EQ(renderer.pending(), 0);
}

// A device the test drives: it becomes ready, renders and fails when told to.
struct DeviceState {
  explicit DeviceState(double rate) : renderer(rate) {}
  ToneRenderer renderer;
  bool ready = false;
  bool failed = false;
  int wakes = 0;
  // Renders `seconds` of sound, as the audio callback would.
  std::vector<float> play(double seconds) {
    std::vector<float> out(static_cast<std::size_t>(std::lround(seconds * renderer.sampleRate())));
    renderer.render(out.data(), out.size());
    return out;
  }
};

class FakeDevice : public console::ToneDevice {
 public:
  explicit FakeDevice(DeviceState& state) : state_(state) {}
  ToneRenderer* renderer() override { return state_.ready ? &state_.renderer : nullptr; }
  bool failed() override { return state_.failed; }
  void wake() override { ++state_.wakes; }

 private:
  DeviceState& state_;
};

// The silent queue's answers at a series of times, to compare a queue with.
struct Observation {
  int pending;
  double nextChange;
  int bells;
  bool operator==(const Observation&) const = default;
};

Observation observe(console::ToneQueue& queue, double now) {
  return {queue.pending(now), queue.nextChange(now), queue.takeBells(now)};
}

TEST(RenderedToneQueue, WithoutADeviceItIsTheSilentQueue) {
  for (const bool deviceObject : {false, true}) {
    SCOPED_TRACE(deviceObject ? "a device that never opens" : "no device at all");
    DeviceState state(8000);
    RenderedToneQueue queue(deviceObject ? std::make_unique<FakeDevice>(state) : nullptr);
    SilentToneQueue silent;
    double now = 100;
    for (const Tone& tone : tonesOf({500, 800, 500}, 2)) {
      queue.push(tone, now);
      silent.push(tone, now);
    }
    const Tone beep{100, 2, true};
    queue.push(beep, now);
    silent.push(beep, now);
    for (; now < 100 + 10 * Tick; now += 0.3 * Tick) {
      ASSERT_EQ(observe(queue, now), observe(silent, now)) << "at " << now - 100;
    }
    EXPECT_FALSE(queue.playing());
    EXPECT_EQ(state.wakes, 0);
  }
}

TEST(RenderedToneQueue, TonesQueuedBeforeTheDeviceOpensKeepTheirTiming) {
  DeviceState state(8000);
  RenderedToneQueue queue(std::make_unique<FakeDevice>(state));
  const double t0 = 50;
  queue.push(Tone{100, 2, true}, t0);
  queue.push(Tone{500, 2}, t0);
  state.ready = true;
  // A tone pushed while silent ones are pending goes after them, silently too.
  queue.push(Tone{800, 2, true}, t0 + Tick);
  EXPECT_FALSE(queue.playing());
  EXPECT_EQ(queue.pending(t0 + Tick), 3);
  EXPECT_EQ(queue.takeBells(t0 + Tick), 1) << "the first beep rang";
  EXPECT_DOUBLE_EQ(queue.nextChange(t0 + Tick), t0 + 2 * Tick);
  EXPECT_EQ(queue.takeBells(t0 + 4.5 * Tick), 1) << "the third tone began unheard";
  EXPECT_EQ(queue.pending(t0 + 6 * Tick - 1e-9), 1);
  EXPECT_EQ(state.renderer.pending(), 0);

  // Once they have played, the device takes over; its tones ring no bell.
  const double t1 = t0 + 6 * Tick + 1e-9;
  EXPECT_EQ(queue.pending(t1), 0);
  queue.push(Tone{100, 2, true}, t1);
  EXPECT_TRUE(queue.playing());
  EXPECT_EQ(state.renderer.pending(), 1);
  EXPECT_EQ(state.wakes, 1);
  EXPECT_EQ(queue.pending(t1 + 0.5), 1) << "follows the sound played, not the clock";
  state.play(Tick);
  EXPECT_EQ(queue.pending(t1 + 0.5), 1);
  state.play(1.01 * Tick);
  EXPECT_EQ(queue.pending(t1 + 0.5), 0);
  EXPECT_EQ(queue.takeBells(t1 + 0.5), 0);
}

TEST(RenderedToneQueue, ADeviceThatFailsOrStallsHandsItsTonesToTheSilentQueue) {
  struct Case {
    std::string name;
    bool fails;
    double notice;  // seconds after the last sound, when the queue is asked
  } const cases[] = {
      {"fails", true, 0.05},
      {"stalls", false, RenderedToneQueue::StallSeconds + 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceState state(8000);
    state.ready = true;
    RenderedToneQueue queue(std::make_unique<FakeDevice>(state));
    const double t0 = 10;
    queue.push(Tone{100, 10}, t0);
    queue.push(Tone{100, 2, true}, t0);
    ASSERT_TRUE(queue.playing());
    state.play(0.2);
    EXPECT_EQ(queue.pending(t0 + 0.2), 2);
    state.failed = c.fails;
    const double now = t0 + 0.2 + c.notice;
    EXPECT_EQ(queue.pending(now), 2);
    EXPECT_FALSE(queue.playing());
    EXPECT_EQ(queue.takeBells(now), 0) << "the first tone had been heard";
    // The rest of the first tone, then the beep, as the silent queue keeps them.
    const double rest = 10 * Tick - 0.2;
    EXPECT_NEAR(queue.nextChange(now), now + rest, 1e-3);
    EXPECT_EQ(queue.takeBells(now + rest + 1e-6), 1) << "the unheard beep rings the bell";
    EXPECT_EQ(queue.pending(now + rest + 2 * Tick + 1e-3), 0);

    // Back to the device once the silent tones are over, unless it failed.
    const double later = now + 1;
    queue.push(Tone{500, 2}, later);
    EXPECT_EQ(queue.playing(), !c.fails);
    if (!c.fails) {
      EXPECT_EQ(state.renderer.pending(), 1);
      const std::vector<float> wave = state.play(0.01);
      EXPECT_EQ(wave[0], ToneRenderer::Amplitude);
    }
  }
}

TEST(RenderedToneQueue, ASlowStartIsNoStallWhileTheDeviceKeepsUp) {
  DeviceState state(8000);
  state.ready = true;
  RenderedToneQueue queue(std::make_unique<FakeDevice>(state));
  // Idle for a long time before the push, then playing in small steps.
  EXPECT_EQ(queue.pending(0), 0);
  queue.push(Tone{100, 40}, 100);
  double now = 100 + RenderedToneQueue::StallSeconds * 0.9;
  EXPECT_EQ(queue.pending(now), 1);
  for (int i = 0; i < 20; ++i) {
    state.play(0.1);
    now += RenderedToneQueue::StallSeconds * 0.9;
    ASSERT_EQ(queue.pending(now), 1);
    ASSERT_TRUE(queue.playing()) << "step " << i;
  }
}

// A machine whose sound card plays the renderer in its virtual time: each wait renders the
// sound of the time waited.
class SoundCardMachine : public console::Machine {
 public:
  SoundCardMachine() : state_(8000), queue_(std::make_unique<FakeDevice>(state_)) {
    state_.ready = true;
  }
  void start() override {}
  double now() override { return clock_; }
  void readInput(std::deque<std::string>&) override {}
  void waitForInput(double deadline) override {
    if (++waits_ > 100000) throw std::runtime_error("the program spins");
    if (deadline <= clock_) return;
    clock_ = deadline;
    const auto due = static_cast<std::uint64_t>((clock_ - Origin) * state_.renderer.sampleRate());
    std::vector<float> out(due - state_.renderer.framesRendered());
    state_.renderer.render(out.data(), out.size());
  }
  void present(const console::Screen&) override {}
  void ringBell() override { ++bells_; }
  console::ToneQueue& tones() override { return queue_; }
  void finish() override { finished_ = true; }

  static constexpr double Origin = 1000;
  DeviceState state_;
  RenderedToneQueue queue_;
  double clock_ = Origin;
  int waits_ = 0;
  int bells_ = 0;
  bool finished_ = false;
};

TEST(RenderedToneQueue, TheConsoleWaitsForTheSoundPlayedAtTheLimitAndAtTheEnd) {
  SoundCardMachine machine;
  console::Console console(machine);
  const double start = machine.clock_;
  for (int i = 0; i < console::ToneQueue::Capacity; ++i) console.sound(800, 2, true);
  EXPECT_EQ(machine.clock_, start) << "32 tones queue without waiting";
  EXPECT_EQ(machine.queue_.pending(machine.clock_), console::ToneQueue::Capacity);

  console.sound(200, 2, true);
  const double firstEnd = start + 2 * Tick;
  EXPECT_GE(machine.clock_, firstEnd - 1.0 / 8000) << "the 33rd waited for the first to end";
  EXPECT_LT(machine.clock_, firstEnd + 0.005);
  EXPECT_EQ(machine.queue_.pending(machine.clock_), console::ToneQueue::Capacity);

  console.endProgram();
  EXPECT_TRUE(machine.finished_);
  EXPECT_EQ(machine.state_.renderer.pending(), 0);
  const double allEnd = start + 33 * 2 * Tick;
  EXPECT_GE(machine.clock_, allEnd - 1.0 / 8000);
  EXPECT_LT(machine.clock_, allEnd + 0.005) << "the end did not linger";
  EXPECT_EQ(machine.bells_, 0) << "heard tones ring no bell";
}

}  // namespace
