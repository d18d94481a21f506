// What a key or a controller button can do: a game key (the key message the game is sent), or
// one of the desktop program's own keys, which the game never sees. Each has its default keys
// (SDL's key names) and buttons (SDL's controller button names); `key.NAME=` and `pad.NAME=`
// in the settings replace them. The help text and the device read the same table.
#pragma once

#include "platform/window.h"

enum class DesktopKey { kNone, kMusicDown, kMusicUp, kEffectsDown, kEffectsUp, kMute, kScreenshot };

struct KeyAction {
  const char* name;     // as in key.NAME
  int vk;               // the key message the game is sent; 0 for a desktop key
  DesktopKey desktop;   // kNone for a game key
  const char* keys;     // the default keys, comma-separated
  const char* buttons;  // the default controller buttons, comma-separated
  const char* help;
};

// Keys the game does not read: F4 to F10 reach it as nothing it acts on.
inline constexpr KeyAction kKeyActions[] = {
    {"up", VK_UP, DesktopKey::kNone, "Up,Keypad 8", "", "fly up"},
    {"down", VK_DOWN, DesktopKey::kNone, "Down,Keypad 2", "", "fly down"},
    {"left", VK_LEFT, DesktopKey::kNone, "Left,Keypad 4", "", "fly left"},
    {"right", VK_RIGHT, DesktopKey::kNone, "Right,Keypad 6", "", "fly right"},
    {"turn", VK_SHIFT, DesktopKey::kNone, "Left Shift,Right Shift", "x", "turn the ship"},
    {"fire", VK_SPACE, DesktopKey::kNone, "Space", "a", "fire"},
    {"confirm", VK_RETURN, DesktopKey::kNone, "Return,Keypad Enter", "a",
     "choose in a menu, end the name entry"},
    {"erase", VK_BACK, DesktopKey::kNone, "Backspace", "", "erase a letter of the name"},
    {"menu", VK_ESCAPE, DesktopKey::kNone, "Escape", "b,start", "the menu, and back out of it"},
    {"level1", VK_F1, DesktopKey::kNone, "F1", "", "level 1"},
    {"level2", VK_F2, DesktopKey::kNone, "F2", "", "level 2"},
    {"level3", VK_F3, DesktopKey::kNone, "F3", "", "level 3"},
    {"frame-rate", VK_F11, DesktopKey::kNone, "F11", "", "show the frame rate"},
    {"unlock", VK_F12, DesktopKey::kNone, "F12", "", "unlock the frame rate"},
    {"music-down", 0, DesktopKey::kMusicDown, "F5", "", "music quieter"},
    {"music-up", 0, DesktopKey::kMusicUp, "F6", "", "music louder"},
    {"effects-down", 0, DesktopKey::kEffectsDown, "F7", "", "effects quieter"},
    {"effects-up", 0, DesktopKey::kEffectsUp, "F8", "", "effects louder"},
    {"mute", 0, DesktopKey::kMute, "F9", "", "sound off and on"},
    {"screenshot", 0, DesktopKey::kScreenshot, "F10", "", "save a screenshot"},
};
inline constexpr int kKeyActionCount = sizeof(kKeyActions) / sizeof(kKeyActions[0]);
// A volume key's step.
inline constexpr int kVolumeStep = 10;
