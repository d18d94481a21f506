// Screenshots: the 640 x 480 page as the player sees it, through its palette, as a PNG in the
// player's pictures folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

// $XDG_PICTURES_DIR/vortane, else the XDG_PICTURES_DIR of the user's user-dirs.dirs, else
// ~/Pictures/vortane; empty when there is no home to put it in.
std::string ScreenshotDir();

// Writes the page (width x height palette indices, rows pitch bytes apart) as an RGB PNG to a
// new file in dir (made when missing), named by the time; the file's path in *path, or false
// with the reason in *error.
bool SaveScreenshot(const std::string& dir, const uint8_t* page, int width, int height, int pitch,
                    const PALETTEENTRY* palette, std::string* path, std::string* error);
