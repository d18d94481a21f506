// The two game fonts and the palette entries they are drawn with.
#pragma once

#include <string>

#include "image_io.h"

namespace art {

// Writes black into entry 0 and the fonts' colours into entries 1..n; returns n + 1, the count of
// entries every palette (game and pictures) shares.
int SharedEntries(Palette& pal);

// The font sheet, 640 x 480: font 0 in 14 x 14 cells, font 1 in 32 x 32 cells, at the places the
// game registers them; everything else transparent (index 0).
Indexed FontSheet(const std::string& fontDir, const Palette& pal);

// A line in one of the game's fonts, at its cell pitch, as the game draws it: its top-left at
// (x, y) on the canvas, in the fonts' own shared colours.
void DrawGameText(Canvas& c, const std::string& fontDir, int font, const std::string& text, int x,
                  int y);
int GameTextWidth(int font, const std::string& text);

}  // namespace art
