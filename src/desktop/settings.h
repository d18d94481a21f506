// The player's settings, kept between runs in a small key=value file:
//   fullscreen=1      (1 full screen, 0 a window)
//   scale=auto        (auto, fit, or a whole number)
// Lines starting with '#' and blank lines are skipped.
#pragma once

#include <optional>
#include <string>

struct Settings {
  std::optional<bool> fullscreen;
  std::optional<int> scale;  // 0 is "fit"; unset is "auto"
};

// Reads path into *settings. A file that is not there leaves the defaults; a malformed one is
// ignored as a whole, with the reason in *warning (then false).
bool LoadSettings(const std::string& path, Settings* settings, std::string* warning);
// Writes the file (and its folder) anew; false with the reason in *error.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);
