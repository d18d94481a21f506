// The layout the game registers its pictures by (video/sheet_layout.h), cell by cell, and the
// picture drawn into each frame's cell.
#pragma once

#include <vector>

#include "canvas.h"

namespace art {

struct Rect {
  int left, top, right, bottom;
  int W() const { return right - left; }
  int H() const { return bottom - top; }
};

// Sheet numbers are the image slots: 1 "data5.ruk" .. 7 "data11.ruk".
struct Placed {
  int number;  // frame, tile or glyph number
  int sheet;
  Rect rect;
};

std::vector<Placed> FrameLayout();
std::vector<Placed> TileLayout();
// Glyphs of font 0 and font 1 (all on sheet 2): number = glyph number (character - 32).
std::vector<Placed> GlyphLayout(int font);

// The picture of sprite frame f, exactly the size of its cell.
Canvas FrameArt(int f);

}  // namespace art
