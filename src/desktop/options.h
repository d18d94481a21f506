// The program's command line. Each option is one row of a table, so that a new one is a row and
// a field: the usage text is made from the same table.
#pragma once

#include <optional>
#include <string>

struct Options {
  bool help = false;
  bool version = false;
  std::optional<bool> fullscreen;  // unset: the saved setting, else full screen
  std::optional<int> scale;        // 0 is "fit"; unset: the saved setting, else by screen
  std::string dataDir;             // empty: the usual search
  bool noSound = false;
  std::optional<int> musicVolume;    // 0..100; unset: the saved setting, else 100
  std::optional<int> effectsVolume;  // 0..100
  std::optional<bool> mute;
  std::optional<bool> vsync;
  std::string recordFile;  // empty: no recording
  std::string traceFile;   // empty: no per-frame trace
  std::string playFile;    // empty: play, not watch a recording
  bool force = false;      // watch a recording made by another build or data
};

enum class ParseResult { kRun, kExit, kError };

// kExit after --help or --version (their text is in *out); kError with the reason in *out.
ParseResult ParseOptions(int argc, const char* const* argv, Options* options, std::string* out);

std::string UsageText();
std::string VersionText();

// "fit" or a whole number 1..16; false for anything else.
bool ParseScale(const std::string& text, int* scale);
// A whole number from 0 to 100; false for anything else.
bool ParseVolume(const std::string& text, int* volume);
