#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "game/answer_rules.h"
#include "game/game.h"
#include "game/game_layout.h"

namespace game {
namespace {

using layout::SecondsRow;
constexpr int SecondsColumn = layout::ValueColumn;

// Key codes: ordinary keys as their character, extended keys as minus their scan code.
constexpr std::int16_t Extended(unsigned char scanCode) {
  return static_cast<std::int16_t>(-scanCode);
}

constexpr std::int16_t Enter = 13;
constexpr std::int16_t Esc = 27;
constexpr std::int16_t CtrlY = 25;
constexpr std::int16_t Backspace = 8;
constexpr std::int16_t Tab = 9;
constexpr std::int16_t ShiftTab = Extended(console::scan::shiftTab);
constexpr std::int16_t F1 = Extended(console::scan::f1);
constexpr std::int16_t F10 = Extended(console::scan::f1 + 9);
constexpr std::int16_t Home = Extended(console::scan::home);
constexpr std::int16_t Up = Extended(console::scan::up);
constexpr std::int16_t PageUp = Extended(console::scan::pageUp);
constexpr std::int16_t Left = Extended(console::scan::left);
constexpr std::int16_t Right = Extended(console::scan::right);
constexpr std::int16_t End = Extended(console::scan::end);
constexpr std::int16_t Down = Extended(console::scan::down);
constexpr std::int16_t PageDown = Extended(console::scan::pageDown);
constexpr std::int16_t Insert = Extended(console::scan::insert);
constexpr std::int16_t Delete = Extended(console::scan::del);

constexpr std::uint16_t UpDownBit = 1u << 10;
constexpr std::uint16_t PageBit = 1u << 11;
constexpr std::uint16_t TabBit = 1u << 12;

// Whole seconds since `startTime`, halves to even. The console's clock runs on past
// midnight instead of wrapping, so the difference stays small all through a field.
long ElapsedSeconds(double startTime) {
  return static_cast<long>(std::nearbyint(std::fabs(console::secondsSinceMidnight() - startTime)));
}

// Only ordinary keys are upper-cased: a scan code such as Ctrl+Left's 115 is no letter and
// must not turn into another key.
std::int16_t KeyCodeOf(const std::string& key) {
  if (key.empty()) return 0;
  if (key.size() == 1) {
    auto code = static_cast<unsigned char>(key[0]);
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    return code;
  }
  return static_cast<std::int16_t>(-static_cast<unsigned char>(key[1]));
}

void PadTo(std::string& text, int length) {
  while (static_cast<int>(text.size()) < length) text += ' ';
}

// One call's field: where it stands, the text it edits, the cursor's cell and the mode.
struct Field {
  int FieldRow;
  int FieldColumn;
  int FieldLength;
  std::string& FieldText;
  bool FoldAccents = false;
  int CursorPos = 1;
  bool InsertMode = false;

  void PrintText() const {
    console::locate(FieldRow, FieldColumn, false);
    console::print(FieldText);
  }
  void ShowCursor() const { console::locate(FieldRow, FieldColumn + CursorPos - 1, true); }

  struct KeyEffect {
    bool NeedsRedraw = false;
    bool FieldDone = false;
  };
  KeyEffect ActOnKey(std::int16_t KeyCode, std::uint16_t ExitKeyMask);
  void Type(char typed);
};

// The key table. Optional exit keys end the field only with their bit set in the mask.
Field::KeyEffect Field::ActOnKey(std::int16_t KeyCode, std::uint16_t ExitKeyMask) {
  KeyEffect effect;
  switch (KeyCode) {
    case Enter:
    case Esc:
      effect.FieldDone = true;
      break;
    case Insert:
      InsertMode = !InsertMode;
      break;
    case Home:
      CursorPos = 1;
      break;
    case End:
      CursorPos = FieldLength;
      while (CursorPos > 0 && FieldText[CursorPos - 1] == ' ') --CursorPos;
      if (CursorPos < FieldLength) ++CursorPos;
      break;
    case CtrlY:
      FieldText.assign(1, ' ');  // not = " ", where GCC 12 warns of an overlap (-Wrestrict)
      CursorPos = 1;
      effect.NeedsRedraw = true;
      break;
    case Delete:
      FieldText = FieldText.substr(0, CursorPos - 1) + FieldText.substr(CursorPos);
      effect.NeedsRedraw = true;
      break;
    case Backspace:
      if (CursorPos > 1) {
        FieldText = FieldText.substr(0, CursorPos - 2) + FieldText.substr(CursorPos - 1);
        --CursorPos;
        effect.NeedsRedraw = true;
      }
      break;
    case Left:
      if (CursorPos > 1) --CursorPos;
      break;
    case Right:
      if (CursorPos < FieldLength) ++CursorPos;
      break;
    case Up:
    case Down:
      effect.FieldDone = (ExitKeyMask & UpDownBit) != 0;
      break;
    case PageUp:
    case PageDown:
      effect.FieldDone = (ExitKeyMask & PageBit) != 0;
      break;
    case Tab:
    case ShiftTab:
      effect.FieldDone = (ExitKeyMask & TabBit) != 0;
      break;
    default:
      if (KeyCode >= 32 && KeyCode <= 255) {
        for (char typed : TypedText(static_cast<char>(KeyCode), FoldAccents)) Type(typed);
        effect.NeedsRedraw = true;
      } else if (KeyCode <= F1 && KeyCode >= F10) {
        effect.FieldDone = (ExitKeyMask & (1u << (F1 - KeyCode))) != 0;
      }
      break;
  }
  return effect;
}

// A character at the cursor: pushed in, the last one falling off, or written over.
void Field::Type(char typed) {
  if (InsertMode) {
    FieldText = (FieldText.substr(0, CursorPos - 1) + typed + FieldText.substr(CursorPos - 1))
                    .substr(0, FieldLength);
  } else {
    FieldText[CursorPos - 1] = typed;
  }
  if (CursorPos < FieldLength) ++CursorPos;
}

// The countdown of SecondsLeft: one second for every change of the rounded elapsed time.
class Countdown {
 public:
  Countdown()
      : StartTime(console::secondsSinceMidnight()), LastElapsed(ElapsedSeconds(StartTime)) {}

  // One pass's look at the clock. The tick and the seconds display follow every second
  // down to 0, none below.
  void Pass(const Field& field) {
    const long elapsed = ElapsedSeconds(StartTime);
    if (elapsed == LastElapsed) return;
    LastElapsed = elapsed;
    if (SecondsLeft == NoTimeLimit) return;
    --SecondsLeft;
    if (SecondsLeft < 0) return;
    console::sound(250, 0.2);
    console::setColor(15, 6);
    console::locate(SecondsRow, SecondsColumn, false);
    console::printNumber3(SecondsLeft);
    console::setColor(0, 7);
    field.ShowCursor();
  }

  // Until a key, nothing changes before the shown second does, half a second on.
  double NextChange() const { return StartTime + LastElapsed + 0.5; }

 private:
  double StartTime;
  long LastElapsed;
};

// Passes until a key. Time-up is taken for Enter without touching the keyboard, so a key
// pressed just then is left for the caller.
std::int16_t WaitForKey(Countdown& countdown, const Field& field) {
  std::int16_t KeyCode = 0;
  do {
    countdown.Pass(field);
    if (SecondsLeft <= 0) {
      KeyCode = Enter;
    } else {
      KeyCode = KeyCodeOf(console::readKeyUntil(countdown.NextChange()));
    }
  } while (KeyCode == 0);
  return KeyCode;
}

}  // namespace

namespace {

void Edit(int FieldRow, int FieldColumn, int FieldLength, std::string& FieldText,
          std::int16_t& ExitKey, std::uint16_t ExitKeyMask, bool FoldAccents) {
  // Opening: the clock first, then the text padded and shown, the cursor on its first cell.
  Countdown countdown;
  Field field{FieldRow, FieldColumn, FieldLength, FieldText, FoldAccents};
  PadTo(FieldText, FieldLength);
  field.PrintText();
  field.ShowCursor();

  // Key cycle: the cursor is shown again after every key, also one that changed nothing.
  std::int16_t KeyCode = 0;
  Field::KeyEffect effect;
  do {
    KeyCode = WaitForKey(countdown, field);
    effect = field.ActOnKey(KeyCode, ExitKeyMask);
    if (effect.NeedsRedraw) {
      PadTo(FieldText, FieldLength);
      field.PrintText();
    }
    field.ShowCursor();
  } while (!effect.FieldDone);

  ExitKey = KeyCode;
}

}  // namespace

void AnswerField(std::string& FieldText, int FieldRow, int FieldColumn, int FieldLength,
                 std::int16_t& ExitKey, bool foldAccents) {
  console::setColor(0, 7);
  Edit(FieldRow, FieldColumn, FieldLength, FieldText, ExitKey, 0, foldAccents);
}

void EditField(int FieldRow, int FieldColumn, int FieldLength, std::string& FieldText,
               std::int16_t& ExitKey, std::uint16_t ExitKeyMask) {
  Edit(FieldRow, FieldColumn, FieldLength, FieldText, ExitKey, ExitKeyMask, false);
}

}  // namespace game
