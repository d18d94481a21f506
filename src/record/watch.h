// Watching a recording in the game's own window (`vortane --play FILE`): the recorded game at
// its recorded pace, with its sound, while the viewer's keys pause it, step it a frame at a time,
// run it faster (the same frames, only without waiting) or stop it. The game hears none of them.
#pragma once

#include <string>

#include "platform/device/device.h"
#include "record/format.h"

namespace rec {

// The keys while watching, as the help and the first stderr line say them.
constexpr const char* kWatchKeys =
    "Space pauses, Right steps a frame while paused, 1 to 5 play at 1x 2x 4x 8x or as fast as "
    "possible, Escape stops";

// Exit codes of a playback: played to its recorded end (or stopped by the viewer); refused
// (not a recording, or not made by this build and data); it went otherwise than recorded.
constexpr int kPlayedAsRecorded = 0;
constexpr int kPlaybackRefused = 2;
constexpr int kPlaybackDiffers = 3;

class Watch {
 public:
  // Reads the recording and compares what made it with this program; on false (not a
  // recording), what is wrong has been said on stderr and the program ends with
  // kPlaybackRefused. force: play anyway a recording made by another build or data (saying so);
  // without it such a recording is refused by Run, in a box.
  bool Load(const std::string& path, bool force, const std::string& program, bool sound);
  // Plays it in window (the game's WinMain, its resources registered); the exit code, the end
  // or what went otherwise said on stderr and in a box.
  int Run(Device& window);

 private:
  std::string path_;
  Recording rec_;
  std::string refusal_;  // what differs, for a box before anything runs
};

}  // namespace rec
