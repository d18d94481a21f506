// The replay tool's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

struct Options {
  std::string Data;               // folder the program runs in
  std::string Script;             // empty: no script
  std::optional<uint32_t> Until;  // stop at this program time
  std::optional<uint32_t> Ticks;  // GetTickCount at start
  std::string Audio;              // empty: no WAV
  uint32_t ShotsEvery = 0;        // 0: no periodic screenshots
  std::string ShotsDir;
  std::string Play;      // empty: no recording to play back
  bool Partial = false;  // play a recording that lacks its end
  bool Force = false;    // play a recording made by another build or data
  bool NoSound = false;  // no sound device
  std::string Trace;     // empty: no per-frame trace
  std::string Video;     // empty: no video
  uint32_t Scale = 1;    // of the video
  bool Help = false;
};

// Parses argv[1..]. On a bad command line returns false with a message in error.
bool ParseOptions(const std::vector<std::string>& args, const std::string& defaultData,
                  Options& options, std::string& error);

const char* Usage();

}  // namespace replay
