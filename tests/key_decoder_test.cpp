// The key decoder: terminal bytes in, PC key strings out.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "terminal/terminal_description.h"
#include "tests/escaped.h"

namespace {

using namespace std::string_literals;
using console::commonSequences;
using console::EnhancedEscapeDelay;
using console::extendedKey;
using console::InputEncoding;
using console::KeyDecoder;
using console::KeySequence;
using console::LocalEscapeDelay;
using console::RemoteEscapeDelay;
using tests::Escaped;
namespace scan = console::scan;

using Keys = std::vector<std::string>;

struct Case {
  std::string input;
  Keys expected;
};

std::string show(const Keys& keys) {
  std::string text = "{";
  for (const std::string& key : keys)
    text += (text.size() > 1 ? ", \"" : "\"") + Escaped(key) + "\"";
  return text + "}";
}

std::string K(unsigned char scanCode) {
  return extendedKey(scanCode);
}

Keys decodeAll(std::string_view input, InputEncoding encoding = InputEncoding::utf8) {
  KeyDecoder decoder(commonSequences(), encoding);
  decoder.feed(input);
  return decoder.take(true);
}

void expectDecodes(const std::vector<Case>& cases, InputEncoding encoding = InputEncoding::utf8) {
  for (const Case& c : cases) {
    EXPECT_EQ(show(decodeAll(c.input, encoding)), show(c.expected)) << "input " << Escaped(c.input);
  }
}

TEST(KeyDecoderControls, EnterTabBackspaceAndCtrlLetters) {
  expectDecodes({
      {"\r", {"\r"}},
      {"\n", {"\r"}},
      {"\033OM", {"\r"}},
      {"\t", {"\t"}},
      {"\b", {"\b"}},
      {"\x7f", {"\b"}},
      {"\x19", {"\x19"}},  // Ctrl+Y
      {"\x01\x1a", {"\x01", "\x1a"}},
      {"\x1c\x1f", {"\x1c", "\x1f"}},
      {"a\0b"s, {"a", "b"}},
      {"ok\r\n", {"o", "k", "\r", "\r"}},
  });
}

TEST(KeyDecoderTyping, Utf8CharactersBecomeCodePage437Bytes) {
  expectDecodes({
      {"Tag 1!", {"T", "a", "g", " ", "1", "!"}},
      {"é", {"\x82"}},
      {"ä", {"\x84"}},
      {"ß", {"\xE1"}},
      {"Ü", {"\x9A"}},
      {"€", {}},
      {"a€b", {"a", "b"}},
      {"☺", {}},  // a control glyph, not a typed character
      {"\xF0\x9F\x98\x80z", {"z"}},
  });
}

TEST(KeyDecoderTyping, BrokenUtf8IsDroppedWithoutSwallowingTheNextKey) {
  expectDecodes({
      {"\x80z", {"z"}},  // stray continuation byte
      {"\xBF\xBFz", {"z"}},
      {"\xC3(", {"("}},  // lead byte without continuation
      {"\xC3\033[A", {K(scan::up)}},
      {"\xC3\r", {"\r"}},
      {"\xC0\xAFz", {"z"}},          // overlong two-byte '/'
      {"\xE0\x80\xAFz", {"z"}},      // overlong three-byte '/'
      {"\xED\xA0\x80z", {"z"}},      // surrogate
      {"\xF4\x90\x80\x80z", {"z"}},  // beyond U+10FFFF
      {"\xFF\xFEz", {"z"}},
      {"\xE2\x82\xC3\xA4", {"\x84"}},  // cut off by the next character
      {"a\xC3", {"a"}},                // truncated at the end of input
      {"a\xE2\x82", {"a"}},
      {"\xF0\x9F\x98", {}},
  });
}

TEST(KeyDecoderSequences, NavigationAndFunctionKeysOfCommonTerminals) {
  expectDecodes({
      {"\033[A", {K(scan::up)}},
      {"\033[B", {K(scan::down)}},
      {"\033[C", {K(scan::right)}},
      {"\033[D", {K(scan::left)}},
      {"\033OA", {K(scan::up)}},
      {"\033OB", {K(scan::down)}},
      {"\033OC", {K(scan::right)}},
      {"\033OD", {K(scan::left)}},
      {"\033[H", {K(scan::home)}},
      {"\033[F", {K(scan::end)}},
      {"\033OH", {K(scan::home)}},
      {"\033OF", {K(scan::end)}},
      {"\033[1~", {K(scan::home)}},
      {"\033[4~", {K(scan::end)}},
      {"\033[7~", {K(scan::home)}},
      {"\033[8~", {K(scan::end)}},
      {"\033[2~", {K(scan::insert)}},
      {"\033[3~", {K(scan::del)}},
      {"\033[5~", {K(scan::pageUp)}},
      {"\033[6~", {K(scan::pageDown)}},
      {"\033OP", {K(59)}},
      {"\033OQ", {K(60)}},
      {"\033OR", {K(61)}},
      {"\033OS", {K(62)}},
      {"\033[11~", {K(59)}},
      {"\033[12~", {K(60)}},
      {"\033[13~", {K(61)}},
      {"\033[14~", {K(62)}},
      {"\033[[A", {K(59)}},
      {"\033[[B", {K(60)}},
      {"\033[[C", {K(61)}},
      {"\033[[D", {K(62)}},
      {"\033[[E", {K(63)}},
      {"\033[15~", {K(63)}},
      {"\033[17~", {K(64)}},
      {"\033[18~", {K(65)}},
      {"\033[19~", {K(66)}},
      {"\033[20~", {K(67)}},
      {"\033[21~", {K(68)}},
      {"\033[Z", {K(15)}},
      {"a\033[Bb\r", {"a", K(scan::down), "b", "\r"}},
  });
}

TEST(KeyDecoderSequences, ModifiedKeysGiveThePcScanCodes) {
  expectDecodes({
      // Shift leaves the editing keys plain.
      {"\033[1;2A", {K(72)}},
      {"\033[1;2D", {K(75)}},
      {"\033[1;2H", {K(71)}},
      {"\033[1;2F", {K(79)}},
      {"\033[5;2~", {K(73)}},
      {"\033[6;2~", {K(81)}},
      {"\033[2;2~", {K(82)}},
      {"\033[3;2~", {K(83)}},
      // Ctrl.
      {"\033[1;5D", {K(115)}},
      {"\033[1;5C", {K(116)}},
      {"\033[1;5F", {K(117)}},
      {"\033[6;5~", {K(118)}},
      {"\033[1;5H", {K(119)}},
      {"\033[5;5~", {K(132)}},
      {"\033[1;5A", {K(141)}},
      {"\033[1;5B", {K(145)}},
      {"\033[2;5~", {K(146)}},
      {"\033[3;5~", {K(147)}},
      // Alt.
      {"\033[1;3H", {K(151)}},
      {"\033[1;3A", {K(152)}},
      {"\033[5;3~", {K(153)}},
      {"\033[1;3D", {K(155)}},
      {"\033[1;3C", {K(157)}},
      {"\033[1;3F", {K(159)}},
      {"\033[1;3B", {K(160)}},
      {"\033[6;3~", {K(161)}},
      {"\033[2;3~", {K(162)}},
      {"\033[3;3~", {K(163)}},
      // Function keys.
      {"\033[1;2P", {K(84)}},
      {"\033[1;2S", {K(87)}},
      {"\033[15;2~", {K(88)}},
      {"\033[21;2~", {K(93)}},
      {"\033[11;2~", {K(84)}},
      {"\033[1;5P", {K(94)}},
      {"\033[1;5R", {K(96)}},
      {"\033[15;5~", {K(98)}},
      {"\033[21;5~", {K(103)}},
      {"\033[1;3P", {K(104)}},
      {"\033[17;3~", {K(109)}},
      {"\033[21;3~", {K(113)}},
      // Combinations: Alt outranks Ctrl, Ctrl outranks Shift.
      {"\033[1;6D", {K(115)}},
      {"\033[1;4A", {K(152)}},
      {"\033[1;7C", {K(157)}},
      {"\033[1;8B", {K(160)}},
      {"\033[18;6~", {K(100)}},
      {"\033[12;4~", {K(105)}},
      // Modifiers with no PC meaning.
      {"\033[1;9A", {}},
      {"\033[1;1Ax", {"x"}},
      // rxvt.
      {"\033[2^", {K(146)}},
      {"\033[3^", {K(147)}},
      {"\033[5^", {K(132)}},
      {"\033[6^", {K(118)}},
      {"\033[7^", {K(119)}},
      {"\033[8^", {K(117)}},
      {"\033Oa", {K(141)}},
      {"\033Ob", {K(145)}},
      {"\033Oc", {K(116)}},
      {"\033Od", {K(115)}},
      {"\033[a", {K(72)}},
      {"\033[b", {K(80)}},
      {"\033[c", {K(77)}},
      {"\033[d", {K(75)}},
  });
}

TEST(KeyDecoderSequences, UnknownSequencesAreConsumedWhole) {
  expectDecodes({
      {"\033[<0;10;5M", {}},  // SGR mouse report
      {"\033[<0;10;5Mz", {"z"}},
      {"\033[I\033[O", {}},  // focus in and out
      {"\033[23~x", {"x"}},  // F11
      {"\033[?1;2c", {}},    // device attributes reply
      {"\033[1 qz", {"z"}},  // intermediate byte
      {"\033OZz", {"z"}},
      {"\033[[Zz", {"z"}},
      // A byte that cannot belong to the sequence ends it and is decoded itself.
      {"\033[12\x01", {"\x01"}},
      {"\033[1;\033[A", {K(scan::up)}},
      {"\033[1\r", {"\r"}},
      {"\033O\r", {"\r"}},
  });
}

// Esc and the next key arrive together over a slow link or from a quick hand: where the
// bytes after the Esc begin no sequence, they are the Esc key and then their own keys.
TEST(KeyDecoderEscape, EscBeforeAStrayByteIsEscThenThatKey) {
  expectDecodes({
      {"\0332", {"\033", "2"}},
      {"\033q", {"\033", "q"}},
      {"\033P", {"\033", "P"}},
      {"\033M", {"\033", "M"}},
      {"\033\x7f", {"\033", "\b"}},
      {"\033\r", {"\033", "\r"}},
      {"\033\t", {"\033", "\t"}},
      {"\033 ", {"\033", " "}},
      {"\033\x01", {"\033", "\x01"}},
      {"\033\xC3\xA4", {"\033", "\x84"}},
      {"\033\xC3\xA4z", {"\033", "\x84", "z"}},
      {"\033\xC3z", {"\033", "z"}},
      {"\033ab", {"\033", "a", "b"}},
      // Esc Esc is the Esc key, then whatever the second Esc starts.
      {"\033\033", {"\033", "\033"}},
      {"\033\033[A", {"\033", K(scan::up)}},
      {"\033\033a", {"\033", "\033", "a"}},
      {"\033", {"\033"}},
      // Cut off by the end of input: part of a sequence, dropped.
      {"\033[", {}},
      {"\033O", {}},
      {"\033[1;5", {}},
      {"\033[[", {}},
      {"x\033[", {"x"}},
  });
  // In a single-byte locale likewise, the high byte being a letter of its own.
  expectDecodes({{"\033\xE4z", {"\033", "\x84", "z"}}}, InputEncoding::singleByte);
}

TEST(KeyDecoderEscape, LoneEscWaitsUntilInputIsIdle) {
  KeyDecoder decoder;
  decoder.feed("\033");
  EXPECT_TRUE(decoder.hasPartial());
  EXPECT_EQ(decoder.take(false), Keys{});
  EXPECT_TRUE(decoder.hasPartial());
  EXPECT_EQ(decoder.take(true), Keys{"\033"});
  EXPECT_FALSE(decoder.hasPartial());

  decoder.feed("\033\033");
  EXPECT_EQ(decoder.take(false), Keys{"\033"});
  EXPECT_TRUE(decoder.hasPartial());
  decoder.feed("[A");
  EXPECT_EQ(decoder.take(false), Keys{K(scan::up)});
  EXPECT_FALSE(decoder.hasPartial());
}

TEST(KeyDecoderSplitInput, EverySplitPointGivesTheSameKeys) {
  const Case cases[] = {
      {"\033[A", {K(scan::up)}}, {"\033[1;5D", {K(scan::ctrlLeft)}},
      {"\033[21;3~", {K(113)}},  {"\033OP", {K(scan::f1)}},
      {"\033[[E", {K(63)}},      {"\033a", {"\033", "a"}},
      {"\033[<0;10;5M", {}},     {"\xC3\xA4", {"\x84"}},
      {"\xE2\x82\xAC", {}},      {"\033[2~", {K(scan::insert)}},
  };
  for (const Case& c : cases) {
    for (std::size_t split = 1; split < c.input.size(); ++split) {
      KeyDecoder decoder;
      decoder.feed(c.input.substr(0, split));
      // An unfinished UTF-8 character waits with no deadline: it is not a partial that
      // the Esc delay settles.
      const bool inCharacter = static_cast<unsigned char>(c.input[split - 1]) >= 0x80;
      EXPECT_EQ(decoder.hasPartial(), !inCharacter) << Escaped(c.input) << " split at " << split;
      EXPECT_EQ(show(decoder.take(false)), show({})) << Escaped(c.input) << " split at " << split;
      decoder.feed(c.input.substr(split));
      EXPECT_EQ(show(decoder.take(false)), show(c.expected))
          << Escaped(c.input) << " split at " << split;
      EXPECT_FALSE(decoder.hasPartial()) << Escaped(c.input) << " split at " << split;
    }
  }
}

TEST(KeyDecoderSequences, EarlierEntriesTakePrecedence) {
  // As a terminal backend does with terminfo: its own entries in front of the common ones.
  std::vector<KeySequence> table = {
      {"\033[7~", K(scan::end)}, {"\033[1~", K(scan::home)}, {"\033[1~", K(scan::insert)}};
  for (KeySequence& common : commonSequences()) table.push_back(std::move(common));
  KeyDecoder decoder(table);
  decoder.feed("\033[7~\033[1~\033[8~");
  EXPECT_EQ(show(decoder.take(true)), show({K(scan::end), K(scan::home), K(scan::end)}));

  // A shorter entry in front wins over a longer one behind it, however the bytes arrive.
  KeyDecoder shorterFirst({{"\033[1", K(scan::f1)}, {"\033[1;5A", K(scan::ctrlUp)}});
  shorterFirst.feed("\033[1;5A");
  EXPECT_EQ(show(shorterFirst.take(false)), show({K(scan::f1), ";", "5", "A"}));
  KeyDecoder longerFirst({{"\033[1;5A", K(scan::ctrlUp)}, {"\033[1", K(scan::f1)}});
  longerFirst.feed("\033[1");
  EXPECT_EQ(show(longerFirst.take(false)), show({}));
  longerFirst.feed(";5A");
  EXPECT_EQ(show(longerFirst.take(false)), show({K(scan::ctrlUp)}));

  // Bytes that could still become an entry wait for more, even without an Esc.
  KeyDecoder custom({{"\x1c\x1d", K(scan::f1)}});
  custom.feed("\x1c");
  EXPECT_TRUE(custom.hasPartial());
  custom.feed("\x1d\x1c");
  EXPECT_EQ(show(custom.take(false)), show({K(scan::f1)}));
  EXPECT_EQ(show(custom.take(true)), show({"\x1c"}));
}

TEST(KeyDecoderTyping, SingleByteInputIsLatin1) {
  expectDecodes(
      {
          {"\xE9\xE4\xDF", {"\x82", "\x84", "\xE1"}},
          {"\xC4\xD6\xDC", {"\x8E", "\x99", "\x9A"}},
          {"\xA0", {"\xFF"}},
          {"\xA4\x80", {}},  // the currency sign and a C1 control
          {"\xC3\xA4", {}},  // not read as UTF-8
          {"\033[A\x7f", {K(scan::up), "\b"}},
      },
      InputEncoding::singleByte);
}

TEST(KeyDecoderRobustness, RunawayControlSequenceIsDropped) {
  KeyDecoder decoder;
  decoder.feed("\033[");
  for (int i = 0; i < 64; ++i) {
    decoder.feed("1");
    for (const std::string& key : decoder.take(false)) EXPECT_EQ(key, "1");
  }
  EXPECT_FALSE(decoder.hasPartial());
  decoder.feed("a");
  EXPECT_EQ(decoder.take(false), Keys{"a"});
}

// The same bytes in arbitrary pieces, with take(false) between them, decode as if fed at once.
TEST(KeyDecoderRobustness, FloodOfBytesNeverFailsNorSticks) {
  std::mt19937 random(437);
  const std::string alphabet = "\033\033\033[[O;;0125~^$@AMP<\x7f\r\xC3\xA4\xE2\x82\xAC\x80\xFF";
  for (InputEncoding encoding : {InputEncoding::utf8, InputEncoding::singleByte}) {
    std::string input;
    for (int i = 0; i < 60000; ++i) {
      const bool fromAlphabet = random() % 2 == 0;
      input +=
          fromAlphabet ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
    }
    KeyDecoder whole(commonSequences(), encoding);
    whole.feed(input);
    const Keys expected = whole.take(true);
    EXPECT_FALSE(whole.hasPartial());

    KeyDecoder pieces(commonSequences(), encoding);
    Keys keys;
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t length = 1 + random() % 40;
      pieces.feed(std::string_view(input).substr(at, length));
      at += length;
      for (std::string& key : pieces.take(false)) keys.push_back(std::move(key));
    }
    for (std::string& key : pieces.take(true)) keys.push_back(std::move(key));
    EXPECT_FALSE(pieces.hasPartial());
    ASSERT_EQ(keys.size(), expected.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(Escaped(keys[i]), Escaped(expected[i])) << "key " << i;
    }
    EXPECT_GT(keys.size(), 3000u);
    for (const std::string& key : keys) {
      const bool ordinary = key.size() == 1 && key[0] != '\0';
      const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
      ASSERT_TRUE(ordinary || extended) << Escaped(key);
    }
  }
}

TEST(KeyDecoderSequences, NoCommonEntryHidesAnother) {
  const std::vector<KeySequence> table = commonSequences();
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].bytes.substr(0, 1), "\033") << Escaped(table[i].bytes);
    for (std::size_t j = 0; j < table.size(); ++j) {
      if (i != j) {
        EXPECT_FALSE(table[j].bytes.starts_with(table[i].bytes))
            << Escaped(table[i].bytes) << " hides " << Escaped(table[j].bytes);
      }
    }
  }
}

}  // namespace

// Keys as the progressive keyboard enhancement sends them (CSI <code> ; <modifiers> u)
// give the strings the same keys give without it.
TEST(KeyDecoderEnhancedKeyboard, CsiUKeysGiveTheLegacyKeyStrings) {
  expectDecodes({
      {"\033[27u", {"\033"}},
      {"\033[27;1u", {"\033"}},
      {"\033[27;3u", {"\033"}},                // Alt+Esc: still Esc
      {"\033[99;5u", {"\x03"}},                // Ctrl+C
      {"\033[122;5u", {"\x1a"}},               // Ctrl+Z
      {"\033[115;5u", {"\x13"}},               // Ctrl+S
      {"\033[97;7u", {K(30)}},                 // Ctrl+Alt+A: Alt outranks Ctrl
      {"\033[97;3u", {K(30)}},                 // Alt+A
      {"\033[97;4u", {K(30)}},                 // Alt+Shift+A
      {"\033[49;3u", {K(120)}},                // Alt+1
      {"\033[91;5u", {"\033"}},                // Ctrl+[
      {"\033[92;5u", {"\x1c"}},                // Ctrl+Backslash
      {"\033[97;2u", {"A"}},                   // Shift+A, where a terminal reports it
      {"\033[13;1u", {"\r"}},                  // Enter, Tab, Backspace when modified
      {"\033[13;5u", {"\n"}},                  // Ctrl+Enter
      {"\033[13;3u", {K(28)}},                 // Alt+Enter
      {"\033[9;2u", {K(scan::shiftTab)}},      // Shift+Tab
      {"\033[127;5u", {"\b"}},                 // Ctrl+Backspace
      {"\033[127;3u", {K(14)}},                // Alt+Backspace
      {"\033[252u", {"\x81"}},                 // ü as a code point
      {"\033[57414u", {"\r"}},                 // keypad Enter
      {"\033[57399u\033[57413u", {"0", "+"}},  // keypad digits and operators
      {"\033[57419u", {K(scan::up)}},          // keypad arrows with Num Lock off
      {"\033[57426;5u", {K(scan::ctrlDel)}},   // Ctrl+keypad Delete
      {"\033[97;9u", {}},                      // Super+A: no PC key
      {"\033[97;69u", {"\x01"}},               // Ctrl+A with Caps Lock on
      {"\033[57441u", {}},                     // a modifier key alone
      {"\033[57376u", {}},                     // F13
      {"\033[27:1;1:1u", {"\033"}},            // with sub-fields
      {"\033[?1u", {}},                        // the terminal's answer: no key
      {"\033[1;5A\033[13~\033[27u", {K(scan::ctrlUp), K(61), "\033"}},
  });
}

// F1, F2 and F4 as plain CSI P, Q and S belong to the enhanced keyboard (and to an entry
// that says so), not to every terminal: st sends CSI P for Delete outside keypad mode.
TEST(KeyDecoderEnhancedKeyboard, PlainCsiPQSAreFunctionKeysOnlyWithTheEnhancement) {
  std::vector<KeySequence> enhanced = commonSequences();
  for (KeySequence& added : console::enhancedKeyboardSequences()) {
    enhanced.push_back(std::move(added));
  }
  const std::string input = "\033[P\033[Q\033[13~\033[S";
  KeyDecoder with(enhanced);
  with.feed(input);
  EXPECT_EQ(show(with.take(true)), show({K(59), K(60), K(61), K(62)}));
  KeyDecoder without;
  without.feed(input);
  EXPECT_EQ(show(without.take(true)), show({K(61)}));
}

TEST(KeyDecoderEnhancedKeyboard, TheTerminalsAnswerIsReportedOnce) {
  KeyDecoder decoder;
  decoder.feed("a\033[?0u");
  EXPECT_FALSE(decoder.takeKeyboardReport()) << "reported before it is decoded";
  EXPECT_EQ(decoder.take(false), Keys{"a"});
  EXPECT_TRUE(decoder.takeKeyboardReport());
  EXPECT_FALSE(decoder.takeKeyboardReport());
  decoder.feed("\033[27u\033[?1;2c");  // Esc and a device-attributes answer: no report
  EXPECT_EQ(decoder.take(false), Keys{"\033"});
  EXPECT_FALSE(decoder.takeKeyboardReport());
}

TEST(KeyDecoderSequences, X10MouseReportsAreSwallowedWhole) {
  expectDecodes({
      {"\033[M !!", {}},
      {"\033[M\x20\xff\x80x", {"x"}},  // coordinates past 95 are single high bytes
      {"a\033[M#*+b", {"a", "b"}},
      {"\033[M", {}},
  });
  KeyDecoder decoder;
  decoder.feed("\033[M ");
  EXPECT_EQ(decoder.take(false), Keys{});
  decoder.feed("!!q");
  EXPECT_EQ(decoder.take(false), Keys{"q"}) << "the report's bytes were typed";
}

// A slow link delivers a key's bytes apart; the clock is the test's own.
TEST(KeyDecoderSplitInput, TheEscDelayDecidesOnAFakeClock) {
  struct Step {
    double at;
    std::string bytes;  // fed at `at`, then keys taken at `at`
    Keys keys;
  };
  struct Scenario {
    const char* what;
    double delay;
    std::vector<Step> steps;
  } const scenarios[] = {
      {"Esc alone, locally", 0.025, {{0.0, "\033", {}}, {0.02, "", {}}, {0.03, "", {"\033"}}}},
      {"an arrow split 60 ms apart over SSH",
       RemoteEscapeDelay,
       {{0.0, "\033", {}}, {0.06, "[D", {K(scan::left)}}}},
      {"the same split locally: Esc at the delay, then the rest as letters",
       0.025,
       {{0.0, "\033", {}}, {0.03, "", {"\033"}}, {0.06, "[D", {"[", "D"}}}},
      {"each byte far apart: the delay counts from the last byte",
       RemoteEscapeDelay,
       {{0.0, "\033", {}}, {0.15, "[", {}}, {0.3, "1;5", {}}, {0.45, "C", {K(scan::ctrlRight)}}}},
      {"a cut-off sequence is dropped once the delay has passed",
       0.025,
       {{0.0, "\033[1;", {}}, {0.1, "", {}}, {0.2, "x", {"x"}}}},
      {"a UTF-8 character never times out",
       0.025,
       {{0.0, "\xC3", {}}, {5.0, "", {}}, {10.0, "\xBC", {"\x81"}}}},
      {"nor does one after an Esc, which is a key at once",
       0.025,
       {{0.0, "\033\xC3", {"\033"}},
        {5.0, "", {}},
        {10.0,
         "\xBC"
         "a",
         {"\x81", "a"}}}},
      {"Esc, then a key 150 ms later over SSH: both",
       RemoteEscapeDelay,
       {{0.0, "\033", {}}, {0.15, "2", {"\033", "2"}}}},
      {"with the keyboard enhancement Esc needs no wait",
       EnhancedEscapeDelay,
       {{0.0, "\033[27u", {"\033"}}, {0.0, "\033", {}}, {0.5, "[D", {K(scan::left)}}}},
  };
  for (const Scenario& s : scenarios) {
    KeyDecoder decoder;
    decoder.setEscapeDelay(s.delay);
    for (const Step& step : s.steps) {
      decoder.feed(step.bytes, step.at);
      EXPECT_EQ(show(decoder.takeAt(step.at)), show(step.keys))
          << s.what << ", at " << step.at << " s after " << Escaped(step.bytes);
    }
  }
}

TEST(KeyDecoderSplitInput, UnfinishedUtf8SetsNoDeadline) {
  KeyDecoder decoder;
  decoder.feed("\xE2\x82", 1.0);
  EXPECT_FALSE(decoder.hasPartial());
  EXPECT_EQ(decoder.partialDeadline(), std::numeric_limits<double>::infinity());
  decoder.feed("\033", 2.0);
  // Not a partial: the broken character gives nothing, the Esc waits for its delay.
  EXPECT_TRUE(decoder.hasPartial());
  EXPECT_DOUBLE_EQ(decoder.partialDeadline(), 2.0 + LocalEscapeDelay);
}

TEST(KeyDecoderEscape, TheDelayIsLongerOverARemoteLoginAndEscdelayOverrides) {
  struct Case {
    const char* escdelay;
    bool remote;
    double seconds;
  } const cases[] = {
      {nullptr, false, LocalEscapeDelay},
      {nullptr, true, RemoteEscapeDelay},
      {"100", false, 0.1},
      {"10", true, 0.01},
      {"0", true, RemoteEscapeDelay},
      {"junk", false, LocalEscapeDelay},
      // Capped at a second, also past what an int holds.
      {"1000", false, 1.0},
      {"99999999999", false, 1.0},
      {"99999999999999999999999", true, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(console::escapeDelayFor(c.escdelay, c.remote), c.seconds)
        << (c.escdelay ? c.escdelay : "unset") << (c.remote ? ", remote" : ", local");
  }
  EXPECT_GT(RemoteEscapeDelay, 0.1) << "an arrow's bytes arrive up to 100 ms apart over SSH";
}

// The keys in application mode (smkx), as the keypad and the cursor keys then send them.
TEST(KeyDecoderApplicationMode, TheKeypadAndCursorKeysOfApplicationMode) {
  expectDecodes({
      {"\033OA\033OB\033OC\033OD", {K(scan::up), K(scan::down), K(scan::right), K(scan::left)}},
      {"\033OH\033OF", {K(scan::home), K(scan::end)}},
      {"\033Op\033Oq\033Oy", {"0", "1", "9"}},  // the digits, Num Lock on
      {"\033Ok\033Om\033Oj\033Oo\033On", {"+", "-", "*", "/", "."}},
      {"\033OM", {"\r"}},  // the keypad's Enter
      // st outside application mode: Insert and Delete as editing sequences it does not
      // describe; no key, and never F1.
      {"\033[4h\033[P", {}},
  });
}

namespace {

// An entry's string capability as infocmp shows it, with \E and ^X spelled out; empty where
// the entry has none or infocmp is missing.
std::map<std::string, std::string> keyCapabilitiesOf(const std::string& term) {
  std::map<std::string, std::string> found;
  FILE* pipe = popen(("infocmp -1 " + term + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return found;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    const std::size_t start = text.find_first_not_of(" \t");
    const std::size_t equals = text.find('=');
    if (start == std::string::npos || equals == std::string::npos || text[start] != 'k') continue;
    const std::string name = text.substr(start, equals - start);
    std::string value;
    for (std::size_t i = equals + 1; i < text.size() && text[i] != ',' && text[i] != '\n'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'E' || text[i + 1] == 'e')) {
        value += '\033';
        ++i;
      } else if (text[i] == '^' && i + 1 < text.size()) {
        value += static_cast<char>(text[i + 1] & 0x1F);
        ++i;
      } else {
        value += text[i];
      }
    }
    found[name] = value;
  }
  pclose(pipe);
  return found;
}

}  // namespace

// Whatever an entry says its editing and cursor keys send, the program decodes as those
// keys: the entry's own sequences are in front of the common ones.
TEST(KeyDecoderEntries, EveryEntrysOwnEditingAndCursorKeysAreThoseKeys) {
  const std::map<std::string, std::string> wanted = {
      {"kich1", K(scan::insert)}, {"kdch1", K(scan::del)},   {"khome", K(scan::home)},
      {"kend", K(scan::end)},     {"kcuu1", K(scan::up)},    {"kcud1", K(scan::down)},
      {"kcub1", K(scan::left)},   {"kcuf1", K(scan::right)}, {"kpp", K(scan::pageUp)},
      {"knp", K(scan::pageDown)}, {"kf1", K(scan::f1)}};
  int checked = 0;
  for (const char* term : {"xterm", "xterm-256color", "st-256color", "rxvt", "rxvt-unicode",
                           "linux", "screen", "tmux-256color", "putty", "vt220", "konsole", "gnome",
                           "Eterm", "cons25", "mlterm", "alacritty", "arm100"}) {
    const auto capabilities = keyCapabilitiesOf(term);
    if (capabilities.empty()) continue;
    const console::TerminalDescription description =
        console::TerminalDescription::load(term, -1, {});
    for (const auto& [name, key] : wanted) {
      const auto found = capabilities.find(name);
      if (found == capabilities.end() || found->second.size() < 2 || found->second[0] != '\033') {
        continue;
      }
      KeyDecoder decoder(description.keySequences());
      decoder.feed(found->second);
      EXPECT_EQ(show(decoder.take(true)), show({key}))
          << term << " " << name << "=" << Escaped(found->second);
      ++checked;
    }
  }
  if (checked == 0) GTEST_SKIP() << "infocmp is not installed";
}
