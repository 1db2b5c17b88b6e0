// Turns the bytes a terminal sends into the keyboard's key strings.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.h"

namespace console {

// One escape (or control) sequence a terminal sends and the key string it stands for.
struct KeySequence {
  std::string bytes;
  std::string key;
};

// The sequences common terminals send (xterm, VT220, the Linux console, rxvt, tmux),
// modified arrows and function keys included. Terminal-specific entries found through
// terminfo are placed in front of these by the terminal backend.
std::vector<KeySequence> commonSequences();

// What the progressive keyboard enhancement adds to them while it is on: F1, F2 and F4 as
// plain CSI P, Q and S, which elsewhere are no keys (st sends CSI P for Delete outside
// application mode). An entry whose kf1 is CSI P has it among its own sequences.
std::vector<KeySequence> enhancedKeyboardSequences();

enum class InputEncoding { utf8, singleByte };

// The Esc delays in seconds: at a local terminal, over a remote login, and with the keyboard
// enhancement on, where Esc has its own sequence and a lone Esc byte is a cut-off sequence.
inline constexpr double LocalEscapeDelay = 0.025;
inline constexpr double RemoteEscapeDelay = 0.2;
inline constexpr double EnhancedEscapeDelay = 1.0;

// Invariant: every byte fed in comes out as exactly one key, as part of one key, or as
// nothing; no input makes it fail or grow without bound.
class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeySequence> sequences = commonSequences(),
                      InputEncoding encoding = InputEncoding::utf8);

  // Appends bytes read from the terminal, which arrived at time `at` (seconds, any scale
  // that takeAt() shares).
  void feed(std::string_view bytes, double at);
  void feed(std::string_view bytes);

  // The sequences from now on; bytes already fed are decoded with them.
  void setSequences(std::vector<KeySequence> sequences);

  // How long a trailing Esc or partial sequence waits for the rest of its bytes.
  void setEscapeDelay(double seconds) { escapeDelay_ = seconds; }

  // Decodes every complete key in the buffer. A trailing Esc or partial sequence is kept
  // for more bytes unless `inputIdle` says that none followed within the Esc delay; then a
  // lone Esc is the Esc key and a cut-off sequence is dropped. An unfinished UTF-8
  // character is kept either way: only its continuation bytes can follow it.
  std::vector<std::string> take(bool inputIdle);
  // The same at time `now`: idle when the Esc delay has passed since the last bytes.
  std::vector<std::string> takeAt(double now);

  // True while the buffer ends in an Esc or sequence that more bytes could complete and
  // the Esc delay would settle.
  bool hasPartial() const;
  // When the Esc delay settles the partial (infinity when there is none).
  double partialDeadline() const;

  // True once after the terminal answered the query about the keyboard enhancement
  // (CSI ? <flags> u): it understands the enhancement.
  bool takeKeyboardReport();

 private:
  std::vector<KeySequence> sequences_;
  // The first bytes of the sequences: a byte that begins none (a typed letter) is decoded
  // without a pass over the table.
  std::bitset<256> leads_;
  InputEncoding encoding_;
  std::string buffer_;
  double escapeDelay_ = LocalEscapeDelay;
  double lastInputAt_ = 0;
  bool keyboardReport_ = false;
};

// How long an Esc waits for a sequence to go on: ESCDELAY (milliseconds) where it is set,
// else longer over a remote login (SSH_CONNECTION or SSH_TTY set), where a key's bytes can
// arrive tens of milliseconds apart.
double escapeDelayFor(const char* escdelayVariable, bool remoteSession);

}  // namespace console
