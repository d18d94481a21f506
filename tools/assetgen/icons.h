// The program's icon, drawn from the ship: PNGs for the desktop at every size it asks for, and
// the pixels the program gives its window.
#pragma once

#include <string>

namespace art {

// Writes dir/vortane-<N>.png for N = 16, 32, 48, 64, 128, 256; false if one fails.
bool WriteIcons(const std::string& dir);
// C++ source defining `const unsigned int kVortaneIcon[64 * 64]` (0xAARRGGBB, rows top-down).
std::string IconSource();

}  // namespace art
