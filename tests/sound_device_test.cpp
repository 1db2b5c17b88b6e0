// The sound device of a real run, with fake ways out to the speakers: which output plays,
// what happens when none opens, when the device thread cannot start, when an output breaks
// or hangs; and the queue that opens its device with the first tone.
#include "sound/sound_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "sound/audio_device.h"
#include "sound/rendered_tone_queue.h"

namespace {

using console::RenderedToneQueue;
using console::SoundDevice;
using console::SoundOutput;
using console::Tone;
using console::ToneRenderer;

constexpr double Rate = 8000;

// What the fake outputs did, and how they are to behave; shared with the device thread.
struct Script {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> log;  // "open A", "play A", "stop A", "gone A"
  std::vector<float> heard;      // what the playing output rendered
  bool hangOnOpen = false;       // open() waits for stop()
  bool breakWhilePlaying = false;

  void note(const std::string& entry) {
    const std::lock_guard lock(mutex);
    log.push_back(entry);
    changed.notify_all();
  }
  bool logged(const std::string& entry) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10),
                            [&] { return std::find(log.begin(), log.end(), entry) != log.end(); });
  }
};

// An output that opens or not as told, and plays by rendering whatever is pending at once.
class FakeOutput : public SoundOutput {
 public:
  FakeOutput(Script& script, std::string name, bool opens)
      : script_(script), name_(std::move(name)), opens_(opens) {}
  ~FakeOutput() override { script_.note("gone " + name_); }

  bool open() override {
    script_.note("open " + name_);
    if (script_.hangOnOpen) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_; });
      return false;
    }
    return opens_;
  }
  bool play(ToneRenderer& renderer) override {
    script_.note("play " + name_);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (renderer.pending() > 0) {
        if (script_.breakWhilePlaying) return false;
        std::vector<float> out(static_cast<std::size_t>(Rate));
        out.resize(renderer.render(out.data(), out.size()));
        const std::lock_guard heard(script_.mutex);
        script_.heard.insert(script_.heard.end(), out.begin(), out.end());
        script_.changed.notify_all();
        continue;
      }
      changed_.wait(lock);
    }
    return true;
  }
  void wake() override {
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  void stop() override {
    script_.note("stop " + name_);
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }

 private:
  Script& script_;
  const std::string name_;
  const bool opens_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
};

console::OutputMaker output(Script& script, const std::string& name, bool opens) {
  return [&script, name, opens] { return std::make_unique<FakeOutput>(script, name, opens); };
}

bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

bool noThread(void* (*)(void*), void*) {
  return false;
}

TEST(SoundDevice, PlaysThroughTheFirstOutputThatOpens) {
  Script script;
  {
    SoundDevice device(Rate, {output(script, "server", false), output(script, "card", true),
                              output(script, "never", true)});
    ASSERT_NE(device.renderer(), nullptr) << "tones are taken before any output is reached";
    ASSERT_TRUE(device.renderer()->push(Tone{100, 2}));
    device.wake();
    ASSERT_TRUE(script.logged("play card"));
    {
      std::unique_lock lock(script.mutex);
      ASSERT_TRUE(script.changed.wait_for(lock, std::chrono::seconds(10),
                                          [&] { return !script.heard.empty(); }));
      EXPECT_EQ(script.heard.size(), std::size_t(2 / console::TicksPerSecond * Rate))
          << "the whole beep, pushed before the output opened";
    }
    EXPECT_FALSE(device.failed());
  }
  const std::vector<std::string> expected = {"open server", "gone server", "open card",
                                             "play card",   "stop card",   "gone card"};
  EXPECT_EQ(script.log, expected);
}

// However the device fails, the queue plays on silently and rings the bell for the beep it
// could not sound.
TEST(SoundDevice, WhenNoSoundCanBeMadeTheQueueRingsTheBell) {
  struct Case {
    std::string name;
    bool opens;
    bool breaks;
    console::ThreadStarter start;
  } const cases[] = {
      {"no output opens", false, false, console::startQuietThread},
      {"the output breaks", true, true, console::startQuietThread},
      {"no thread can be started", true, false, noThread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.breakWhilePlaying = c.breaks;
    auto device = std::make_unique<SoundDevice>(
        Rate, std::vector<console::OutputMaker>{output(script, "only", c.opens)}, c.start);
    SoundDevice* seen = device.get();
    RenderedToneQueue queue(std::move(device));
    const double t0 = 10;
    queue.push(Tone{100, 2, true}, t0);
    ASSERT_TRUE(eventually([&] { return seen->failed(); }));
    double now = t0 + 0.01;
    EXPECT_EQ(queue.pending(now), 1) << "the beep keeps its time, silently";
    EXPECT_EQ(queue.takeBells(now), 1);
    EXPECT_FALSE(queue.playing());
  }
}

// A sound server that never answers holds up neither the tones (they go silent after the
// stall time, as the queue tests show) nor the end of the run: stop() reaches the output
// while it is still opening.
TEST(SoundDevice, TheEndOfTheRunStopsAnOutputStillOpening) {
  Script script;
  script.hangOnOpen = true;
  {
    SoundDevice device(Rate, {output(script, "hanging", true), output(script, "card", true)});
    ASSERT_TRUE(script.logged("open hanging"));
  }
  ASSERT_TRUE(script.logged("gone hanging"));
  const std::lock_guard lock(script.mutex);
  const std::vector<std::string> expected = {"open hanging", "stop hanging", "gone hanging"};
  EXPECT_EQ(script.log, expected) << "no other output is tried once the run ends";
}

// A device that counts how often it was opened.
class CountingDevice : public console::ToneDevice {
 public:
  ToneRenderer* renderer() override { return &renderer_; }
  bool failed() override { return false; }
  void wake() override {}

 private:
  ToneRenderer renderer_{Rate};
};

TEST(RenderedToneQueue, OpensItsDeviceWithTheFirstTone) {
  int opened = 0;
  RenderedToneQueue queue([&opened]() -> std::unique_ptr<console::ToneDevice> {
    ++opened;
    return std::make_unique<CountingDevice>();
  });
  EXPECT_EQ(queue.pending(1), 0);
  EXPECT_EQ(queue.takeBells(1), 0);
  queue.nextChange(1);
  EXPECT_EQ(opened, 0) << "no sound is due before a tone";
  queue.push(Tone{100, 2, true}, 2);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(queue.playing()) << "the first tone goes to the device that it opened";
  queue.push(Tone{100, 2, true}, 2);
  EXPECT_EQ(opened, 1);
}

TEST(RenderedToneQueue, AQueueClosedBeforeAnyToneNeverOpensADevice) {
  int opened = 0;
  RenderedToneQueue queue([&opened]() -> std::unique_ptr<console::ToneDevice> {
    ++opened;
    return nullptr;
  });
  queue.close();
  queue.push(Tone{100, 2, true}, 5);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(queue.takeBells(5), 1) << "silent, with the bell";
}

TEST(RenderedToneQueue, ADeviceThatCannotBeSetUpLeavesTheQueueSilent) {
  int opened = 0;
  RenderedToneQueue queue([&opened]() -> std::unique_ptr<console::ToneDevice> {
    ++opened;
    throw std::bad_alloc();
  });
  queue.push(Tone{100, 2, true}, 5);
  EXPECT_FALSE(queue.playing());
  EXPECT_EQ(queue.takeBells(5), 1) << "silent, with the bell";
  EXPECT_EQ(queue.pending(5), 1) << "the tone keeps its timing";
  queue.push(Tone{100, 2, true}, 5);
  EXPECT_EQ(opened, 1) << "tried once, not at every tone";
}

// Over a remote login the learner hears only a forwarded sound server, unless asked for.
TEST(SoundPlace, FollowsTheLoginTheForwardedServerAndTheSetting) {
  using console::SoundPlace;
  using Variables = std::map<std::string, std::string>;
  const struct {
    Variables environment;
    SoundPlace place;
  } cases[] = {
      {{}, SoundPlace::thisMachine},
      {{{"PULSE_SERVER", "unix:/run/x"}}, SoundPlace::thisMachine},
      {{{"SSH_CONNECTION", "10.0.0.2 5022 10.0.0.1 22"}}, SoundPlace::nowhere},
      {{{"SSH_TTY", "/dev/pts/3"}}, SoundPlace::nowhere},
      {{{"SSH_TTY", ""}}, SoundPlace::thisMachine},
      {{{"SSH_TTY", "/dev/pts/3"}, {"PULSE_SERVER", ""}}, SoundPlace::nowhere},
      {{{"SSH_TTY", "/dev/pts/3"}, {"PULSE_SERVER", "tcp:localhost:4713"}},
       SoundPlace::soundServerOnly},
      {{{"SSH_TTY", "/dev/pts/3"}, {"KAVOR_LOCAL_SOUND", "1"}}, SoundPlace::thisMachine},
      {{{"SSH_TTY", "/dev/pts/3"}, {"KAVOR_LOCAL_SOUND", "0"}}, SoundPlace::nowhere},
      {{{"SSH_TTY", "/dev/pts/3"},
        {"PULSE_SERVER", "tcp:localhost:4713"},
        {"KAVOR_LOCAL_SOUND", "1"}},
       SoundPlace::thisMachine},
  };
  for (const auto& c : cases) {
    std::string described;
    for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
    const SoundPlace place = console::soundPlaceFor([&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(place, c.place) << described;
  }
}

// Where no tone may sound there is no device at all, and the bell stands in for the beep.
TEST(SoundPlace, NowhereGivesADeviceThatHasFailedAlready) {
  const std::unique_ptr<console::ToneDevice> device =
      console::openAudioDevice(console::SoundPlace::nowhere);
  EXPECT_TRUE(device->failed());
  EXPECT_EQ(device->renderer(), nullptr);
}

}  // namespace
