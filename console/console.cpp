#include "console/console.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace console {

namespace {

Console* active = nullptr;

Console& current() {
  if (!active) throw std::logic_error("no console in use");
  return *active;
}

// What secondsSinceMidnight() reads in `tick`.
double readingOf(Tick tick) {
  return static_cast<double>(tick) / TicksPerSecond;
}

}  // namespace

Console::Console(Machine& machine) : machine_(machine) {}

Screen& Console::output() {
  noteOperation();
  return screen_;
}

void Console::setTextMode80x25() {
  noteOperation();
  machine_.start();
  machine_.present(screen_);
}

std::string Console::readKey() {
  // Two empty reads in a row: nothing the caller did between them can change on its own.
  return takeKey(waitingForKeyOnly_ ? WaitForKey : nextTickBoundary());
}

std::string Console::readKeyUntil(double wakeAt) {
  noteOperation();
  // The first tick whose clock reading (as secondsSinceMidnight() gives it) is at or past
  // `wakeAt`.
  Tick tick = static_cast<Tick>(std::ceil(wakeAt * TicksPerSecond));
  while (readingOf(tick - 1) >= wakeAt) --tick;
  while (readingOf(tick) < wakeAt) ++tick;
  const std::string key = takeKey(std::max(nextTickBoundary(), tickStart(tick)));
  noteOperation();
  return key;
}

std::string Console::takeKey(double deadline) {
  machine_.readInput(keys_);
  ringDueBells();
  if (keys_.empty()) {
    idle(deadline);
    waitingForKeyOnly_ = true;
    return "";
  }
  noteOperation();
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool Console::keyWaiting() {
  noteOperation();
  machine_.readInput(keys_);
  ringDueBells();
  return !keys_.empty();
}

void Console::sound(double frequency, double ticks, bool bellWhenSilent) {
  noteOperation();
  ToneQueue& tones = machine_.tones();
  while (tones.pending(machine_.now()) >= ToneQueue::Capacity) {
    idle(std::min(nextTickBoundary(), tones.nextChange(machine_.now())));
  }
  tones.push(Tone{frequency, ticks, bellWhenSilent}, machine_.now());
  if (bellWhenSilent) {
    bellQueued_ = true;
    tonesAfterBell_ = 0;
  } else if (bellQueued_) {
    ++tonesAfterBell_;
  }
  ringDueBells();
}

void Console::delaySeconds(double seconds) {
  noteOperation();
  // The changes are whole, so a fraction of one more is one more.
  const auto changesWanted = static_cast<Tick>(std::ceil(seconds * TicksPerSecond));
  Tick tick = tickOf(machine_.now());
  // Tick changes add up to the distance travelled, so the delay ends in this tick.
  const Tick lastTick = tick + changesWanted;
  Tick changes = 0;
  while (changes < changesWanted) {
    idle(std::max(nextTickBoundary(), tickStart(lastTick)));
    const Tick now = tickOf(machine_.now());
    changes += now - tick;
    tick = now;
  }
}

double Console::secondsSinceMidnight() {
  noteOperation();
  return readingOf(tickOf(machine_.now()));
}

void Console::randomize(double seed) {
  noteOperation();
  const auto bits = std::bit_cast<std::uint64_t>(seed);
  std::seed_seq sequence{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  random_.seed(sequence);
}

double Console::random() {
  noteOperation();
  // 53 random bits scaled by 2^-53: never 1.0, unlike generate_canonical on some libraries.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void Console::endProgram() {
  noteOperation();
  ToneQueue& tones = machine_.tones();
  while (tones.pending(machine_.now()) > 0) {
    idle(std::min(nextTickBoundary(), tones.nextChange(machine_.now())));
  }
  machine_.finish();
}

void Console::idle(double deadline) {
  machine_.present(screen_);
  machine_.waitForInput(std::min(deadline, nextBellCheck()));
  machine_.readInput(keys_);
  ringDueBells();
}

void Console::ringDueBells() {
  for (int bells = machine_.tones().takeBells(machine_.now()); bells > 0; --bells) {
    machine_.ringBell();
  }
}

double Console::nextBellCheck() {
  if (!bellQueued_) return WaitForKey;
  ToneQueue& tones = machine_.tones();
  const double now = machine_.now();
  if (tones.pending(now) <= tonesAfterBell_) {
    bellQueued_ = false;
    return WaitForKey;
  }
  // Tones play back to back, so every bell tone begins as a pending tone ends: waking at
  // each end rings it on time, whichever queue keeps the timing.
  return tones.nextChange(now);
}

double Console::nextTickBoundary() {
  return tickStart(tickOf(machine_.now()) + 1);
}

UseConsole::UseConsole(Console& console) : previous_(active) {
  active = &console;
}
UseConsole::~UseConsole() {
  active = previous_;
}

void setTextMode80x25() {
  current().setTextMode80x25();
}
void setColor(int fg, int bg) {
  current().output().setColor(fg, bg);
}
void clearScreen() {
  current().output().clear();
}
void locate(int row, int column, bool cursorVisible) {
  current().output().locate(row, column, cursorVisible);
}
void print(std::string_view text) {
  current().output().print(text);
}
void newLine() {
  current().output().newLine();
}
void printNumber3(double value) {
  current().output().print(formatNumber3(value));
}
std::string readKey() {
  return current().readKey();
}
std::string readKeyUntil(double wakeAt) {
  return current().readKeyUntil(wakeAt);
}
bool keyWaiting() {
  return current().keyWaiting();
}
void sound(double frequency, double ticks, bool bellWhenSilent) {
  current().sound(frequency, ticks, bellWhenSilent);
}
void delaySeconds(double seconds) {
  current().delaySeconds(seconds);
}
double secondsSinceMidnight() {
  return current().secondsSinceMidnight();
}
void randomize(double seed) {
  current().randomize(seed);
}
double random() {
  return current().random();
}
void endProgram() {
  current().endProgram();
}

}  // namespace console
