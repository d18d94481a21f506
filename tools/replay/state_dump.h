// The game's state as JSON, with the names the code uses.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "png_writer.h"

namespace replay {

struct MessageBoxRecord {
  std::string Text;
  std::string Caption;
  uint32_t Time = 0;
};

struct SoundRecord {
  int32_t SoundId = 0;
  int32_t Mode = 0;
  uint32_t Time = 0;  // program milliseconds
  int64_t Frame = 0;  // frames run before the call
};

// What the run knows beyond the game's globals.
struct RunRecord {
  uint32_t Time = 0;           // program milliseconds now
  int64_t Frames = 0;          // frames run so far
  uint32_t TickStart = 0;      // GetTickCount at start
  bool Ended = false;          // WinMain has returned
  bool StoppedByTime = false;  // ... because the run's stop time came
  int32_t ExitCode = 0;
  std::vector<MessageBoxRecord> MessageBoxes;
  std::vector<std::string> DebugOutput;
  std::vector<SoundRecord> Sounds;
  bool HavePalette = false;
  Rgb Palette[256];
};

// The name of an update function of the game, or "" when it is none of them.
std::string UpdateFnName(void (*fn)(int32_t));

nlohmann::ordered_json DumpState(const RunRecord& run);

}  // namespace replay
