// The game's state frame by frame: a compact checksum for the recordings' checkpoints and one
// JSON line per frame for traces. Both read the game's globals and nothing else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/objects.h"

namespace rec {

// The name of an update function of the game, or "" when it is none of them.
std::string UpdateFnName(UpdateFn fn);

// A word of the game state by its name in the code.
struct StateField {
  const char* Name;
  const int32_t* Value;
};
// The game state as the trace, the state dump and the checksum read it, in one order.
std::span<const StateField> GameStateFields();

// FNV-1a over the mode and menu, the held-key flags, the loop's flags, the game state, every
// word of each object in use (its update function by name), the message lines, the name being
// typed, the high-score table and the random generator.
uint32_t StateChecksum();

// One line a frame:
// {"Frame":N,"Time":T,"GameMode":M,"CurrentMenu":C,"MenuSelection":S,"GameState":{...},
//  "Objects":{"KIND":COUNT,...},"Sounds":[[ID,MODE],...]}
// Time is the frame's start (LastFrameTime) in program milliseconds; Sounds are the requests
// since the previous frame ended.
class TraceWriter {
 public:
  explicit TraceWriter(std::FILE* file) : file_(file) {}
  void Sound(int32_t id, int32_t mode) { sounds_.emplace_back(id, mode); }
  void Frame(int64_t frame, uint32_t startMs);
  bool Failed() const { return failed_; }
  // The line Frame would write, without the newline.
  std::string Line(int64_t frame, uint32_t startMs) const;

 private:
  std::FILE* file_;
  std::vector<std::pair<int32_t, int32_t>> sounds_;
  bool failed_ = false;
};

}  // namespace rec
