// What the key decoder must uphold on any bytes at all. The fuzz target and the test that
// replays its corpus both call CheckDecoder, so they hold the decoder to the same rules.
#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/key_decoder.h"
#include "tests/escaped.h"

namespace decoder_invariants {

using Keys = std::vector<std::string>;
using tests::Escaped;

inline std::string Shown(const Keys& keys) {
  std::string text = "{";
  for (const std::string& key : keys)
    text += (text.size() > 1 ? ", \"" : "\"") + Escaped(key) + "\"";
  return text + "}";
}

// A key string as the keyboard hands it out: one byte other than 0, or 0 and a scan code.
inline bool IsKeyString(const std::string& key) {
  const bool ordinary = key.size() == 1 && key[0] != '\0';
  const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
  return ordinary || extended;
}

// Entries a terminal backend might put in front of the common ones from terminfo: some
// repeat a common sequence with another key, one is a prefix of common sequences, one is
// a single byte.
inline std::vector<console::KeySequence> TerminfoLikeTable() {
  using console::extendedKey;
  namespace scan = console::scan;
  std::vector<console::KeySequence> table = {{"\x7f", extendedKey(scan::del)},
                                             {"\x1b[1~", extendedKey(scan::insert)},
                                             {"\x1b[4~", extendedKey(scan::end)},
                                             {"\x1b[2", extendedKey(scan::f1)},
                                             {"\x1bOw", extendedKey(scan::end)}};
  for (console::KeySequence& common : console::commonSequences()) {
    table.push_back(std::move(common));
  }
  return table;
}

// The pieces `data` is fed in. Each piece's length comes from its first byte and its
// position, so every input carries its own split and a mutation moves it.
inline std::vector<std::string_view> Pieces(std::string_view data) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t length = 1 + (static_cast<unsigned char>(data[at]) + at) % 7;
    pieces.push_back(data.substr(at, length));
    at += length;
  }
  return pieces;
}

// Whether input counts as idle after the piece that ends at `end`.
inline bool IdleAfter(std::string_view piece, std::size_t end) {
  return (static_cast<unsigned char>(piece.back()) + end) % 4 == 0;
}

// Decodes `data` three ways with one table and encoding; "" when every rule held, else
// the first rule broken.
inline std::string CheckOneWay(std::string_view data,
                               const std::vector<console::KeySequence>& table,
                               console::InputEncoding encoding) {
  using console::KeyDecoder;
  auto badKey = [](const Keys& keys) -> std::string {
    for (const std::string& key : keys) {
      if (!IsKeyString(key)) return "not a key string: \"" + Escaped(key) + "\"";
    }
    return "";
  };

  // Pieces with take(false) and take(true) interleaved, as the terminal backend does.
  KeyDecoder interleaved(table, encoding);
  std::size_t fed = 0, keyCount = 0;
  for (std::string_view piece : Pieces(data)) {
    interleaved.feed(piece);
    fed += piece.size();
    const bool idle = IdleAfter(piece, fed);
    const Keys keys = interleaved.take(idle);
    if (std::string fault = badKey(keys); !fault.empty()) return fault;
    keyCount += keys.size();
    if (keyCount > fed) return "more keys than bytes after " + std::to_string(fed) + " bytes";
    if (idle) {
      if (interleaved.hasPartial()) return "partial left after take(true)";
      continue;
    }
    if (!interleaved.take(false).empty()) return "a second take(false) gave keys";
    if (!interleaved.hasPartial()) {
      // Nothing may be left, so take(true) has nothing to give and changes nothing.
      if (const Keys rest = interleaved.take(true); !rest.empty()) {
        return "hasPartial() false but take(true) gave " + Shown(rest);
      }
      continue;
    }
    // What waits is one cut-off sequence at most: idle turns it into Esc or nothing. The
    // probe works on a copy, so the run above goes on undisturbed.
    KeyDecoder probe = interleaved;
    if (const Keys rest = probe.take(true); !rest.empty() && rest != Keys{"\x1b"}) {
      return "a partial gave " + Shown(rest);
    }
    if (probe.hasPartial()) return "partial left after take(true)";
  }
  if (std::string fault = badKey(interleaved.take(true)); !fault.empty()) return fault;
  if (interleaved.hasPartial()) return "partial left after the final take(true)";

  // Without idle moments in between, the split must not matter.
  KeyDecoder whole(table, encoding);
  whole.feed(data);
  const Keys wholeKeys = whole.take(true);
  if (std::string fault = badKey(wholeKeys); !fault.empty()) return fault;
  if (wholeKeys.size() > data.size()) return "more keys than bytes";

  KeyDecoder pieces(table, encoding);
  Keys pieceKeys;
  for (std::string_view piece : Pieces(data)) {
    pieces.feed(piece);
    for (std::string& key : pieces.take(false)) pieceKeys.push_back(std::move(key));
  }
  for (std::string& key : pieces.take(true)) pieceKeys.push_back(std::move(key));
  if (pieceKeys != wholeKeys) {
    return "in pieces " + Shown(pieceKeys) + " but at once " + Shown(wholeKeys);
  }
  return "";
}

// The tables and encodings to decode with: both encodings, with and without terminfo-like
// entries in front.
inline constexpr int WayCount = 4;

// Every rule with way `way` (0 to WayCount - 1); "" when all held, else what broke.
inline std::string CheckDecoder(std::string_view data, int way) {
  static const std::vector<console::KeySequence> common = console::commonSequences();
  static const std::vector<console::KeySequence> terminfoLike = TerminfoLikeTable();
  static const char* const names[WayCount] = {"UTF-8", "single-byte", "UTF-8, terminfo entries",
                                              "single-byte, terminfo entries"};
  const auto& table = way < 2 ? common : terminfoLike;
  const auto encoding =
      way % 2 == 0 ? console::InputEncoding::utf8 : console::InputEncoding::singleByte;
  std::string fault;
  try {
    fault = CheckOneWay(data, table, encoding);
  } catch (const std::exception& e) {
    fault = std::string("threw: ") + e.what();
  } catch (...) {
    fault = "threw something";
  }
  return fault.empty() ? fault : std::string(names[way]) + ": " + fault;
}

}  // namespace decoder_invariants
