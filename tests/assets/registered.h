// What the game itself registers: its real start-up run once, headless, over the generated data
// files, and every frame, glyph and tile record it left read back with the file it points into.
#pragma once

#include <string>
#include <vector>

struct Registered {
  std::string what;  // "frame 59", "font 1 glyph 20", "tile 100"
  int number;
  std::string file;  // the sheet file of the record's image slot
  int left, top, right, bottom;
};

// Empty when the start-up failed (the first test to ask reports it).
const std::vector<Registered>& RegisteredFrames();
const std::vector<Registered>& RegisteredGlyphs(int font);
const std::vector<Registered>& RegisteredTiles();
// The start-up's message boxes, if any; empty when it succeeded.
const std::string& StartUpFailure();
