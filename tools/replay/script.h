// The replay script: one event a line, placed by the program's clock ("at T", milliseconds) or
// by frame ("frame N": input before frame N runs, pictures and dumps right after it).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "record/keys.h"

namespace replay {

enum class Action {
  KeyDown,       // down KEY
  KeyUp,         // up KEY
  KeyPress,      // press KEY: down, then up 50 ms (at) or one frame (frame) later
  Char,          // char C
  Focus,         // focus 0|1
  LoseSurfaces,  // lose-surfaces
  Shot,          // shot FILE.png
  State,         // state FILE.json
  Quit,          // quit (WM_CLOSE)
};

struct Event {
  bool ByFrame = false;  // placed by frame, not by time
  uint32_t Time = 0;     // program ms (at)
  uint32_t Frame = 0;    // frame number, from 1 (frame)
  Action What = Action::Quit;
  int32_t Value = 0;  // virtual-key code, character code or focus flag
  std::string File;   // for Shot and State
  int32_t Line = 0;   // script line, for messages
};

using rec::CharCode;
using rec::KeyCode;
using rec::ParseNumber;

// The longest script line: a script is typed or generated, and a line is one event.
constexpr size_t kMaxScriptLine = 4096;

// How long a "press" holds its key down, and the step between the characters of "type".
constexpr uint32_t kPressHoldMs = 50;

// Parses a whole script. Blank lines and lines starting with '#' are skipped. Events come back
// sorted: those by time first, by time, then those by frame, by frame, each keeping the script
// order among equal times or frames; a "press" becomes two events and a "type" one character
// event per character. On a bad line returns false with "line N: ..." in error.
bool ParseScript(std::istream& in, std::vector<Event>& events, std::string& error);

}  // namespace replay
