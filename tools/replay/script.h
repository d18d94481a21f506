// The replay script: one timed event a line, times in milliseconds of the program's clock.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace replay {

enum class Action {
  KeyDown,       // at T down KEY
  KeyUp,         // at T up KEY
  KeyPress,      // at T press KEY: down at T, up at T + 50
  Char,          // at T char C
  Focus,         // at T focus 0|1
  LoseSurfaces,  // at T lose-surfaces
  Shot,          // at T shot FILE.png
  State,         // at T state FILE.json
  Quit,          // at T quit (WM_CLOSE)
};

struct Event {
  uint32_t Time = 0;
  Action What = Action::Quit;
  int32_t Value = 0;  // virtual-key code, character code or focus flag
  std::string File;   // for Shot and State
  int32_t Line = 0;   // script line, for messages
};

// A decimal number of 0 .. 2^32 - 1, digits only; false for anything else.
bool ParseNumber(const std::string& text, uint32_t& out);

// How long a "press" holds its key down.
constexpr uint32_t kPressHoldMs = 50;

// The virtual-key code of a script key name, or -1. Names: Up Down Left Right Shift Space Return
// Back Alt Escape F1..F12 Num2 Num4 Num6 Num8, a letter or a digit (letters in either case).
int32_t KeyCode(const std::string& name);

// The character code of a "char" argument, or -1: one printable character stands for itself;
// the words Space, Return and Back for 32, 13 and 8; a number of two or more digits is a code.
int32_t CharCode(const std::string& text);

// Parses a whole script. Blank lines and lines starting with '#' are skipped. Events come back
// sorted by time, keeping the script order among equal times; a "press" becomes two events.
// On a bad line returns false with "line N: ..." in error.
bool ParseScript(std::istream& in, std::vector<Event>& events, std::string& error);

}  // namespace replay
