// The player's settings, kept between runs in a small key=value file:
//   fullscreen=1            (1 full screen, 0 a window; what Alt+Enter last chose)
//   scale=auto              (auto, fit, or a whole number from 1 to 16)
//   music-volume=100        (0 to 100)
//   effects-volume=100      (0 to 100)
//   mute=0                  (1: no sound at all, the volumes kept)
//   vsync=on                (on or off)
//   window-size=1280x960    (the window's inside, as last left)
//   window-position=40,30   (its top left corner on the screen)
//   key.fire=space          (a game key: SDL's key name; the device checks these)
//   pad.fire=a              (a controller button: SDL's button name)
// Lines starting with '#' and blank lines are skipped. A bad line is skipped with a warning
// naming it and the rest is read; every line, bad or unknown, is written back as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A key.NAME or pad.NAME line, for the device to resolve: only it knows SDL's names.
struct SettingsBinding {
  std::string name;   // "key.fire"
  std::string value;  // "space"
  std::string where;  // "vortane.conf:7", for its warnings
};

struct Settings {
  std::optional<bool> fullscreen;
  std::optional<int> scale;  // 0 is "fit"; unset is "auto"
  std::optional<int> musicVolume;
  std::optional<int> effectsVolume;
  std::optional<bool> mute;
  std::optional<bool> vsync;
  std::optional<int> windowW, windowH;
  std::optional<int> windowX, windowY;
  std::vector<SettingsBinding> bindings;  // in file order, later ones winning
  // The file's lines as read, written back around the values this program changes.
  std::vector<std::string> lines;
};

// Larger settings files are refused: a real one is a few hundred bytes.
constexpr size_t kMaxSettingsBytes = 65536;
constexpr int kMaxVolume = 100;

// Reads the text of a settings file named name (for the warnings) into *settings, one warning
// per line skipped.
void ParseSettings(std::string_view text, const std::string& name, Settings* settings,
                   std::vector<std::string>* warnings);
// The text to write: the lines read, each known key's last line replaced by its value, keys
// not yet in the file added at its end.
std::string FormatSettings(const Settings& settings);

// Reads path. A file that is not there leaves the defaults (true). One that is there but cannot
// be read (not a regular file, larger than kMaxSettingsBytes, unreadable) leaves them too, with
// the reason in *warnings, and false: it must not be written over.
bool LoadSettings(const std::string& path, Settings* settings, std::vector<std::string>* warnings);
// Replaces the file (making its folder) by write, fsync and rename, so that a failure half-way
// leaves the old one; a symbolic link stays and its target gets the settings. False with the
// reason in *error.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);
