// Turns the bytes a terminal sends into the keyboard's key strings.
#pragma once

#include <string>
#include <string_view>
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

enum class InputEncoding { utf8, singleByte };

// Invariant: every byte fed in comes out as exactly one key, as part of one key, or as
// nothing; no input makes it fail or grow without bound.
class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeySequence> sequences = commonSequences(),
                      InputEncoding encoding = InputEncoding::utf8);

  // Appends bytes read from the terminal.
  void feed(std::string_view bytes);

  // Decodes every complete key in the buffer. A trailing Esc or partial sequence is kept
  // for more bytes unless `inputIdle` says that none followed within the Esc delay; then a
  // lone Esc is the Esc key and a cut-off sequence is dropped.
  std::vector<std::string> take(bool inputIdle);

  // True while the buffer ends in something that more bytes could complete.
  bool hasPartial() const;

 private:
  std::vector<KeySequence> sequences_;
  InputEncoding encoding_;
  std::string buffer_;
};

}  // namespace console
