/*
 * Builds the tables that tie each frame, tile and glyph number to a sheet and a rectangle. The
 * same tables place the art when sheets are drawn and find it again for previews, so a changed
 * rectangle moves both together. Frames and tiles share sheet 1, so their rectangles must not
 * overlap.
 */
#include "layout.h"

namespace art {

std::vector<Placed> FrameLayout() {
  std::vector<Placed> v;
  auto add = [&](int f, int sheet, int l, int t, int w, int h) {
    // Right and bottom are exclusive, so W() and H() return exactly w and h.
    v.push_back({f, sheet, {l, t, l + w, t + h}});
  };
  for (int f = 0; f <= 1; ++f) add(f, 1, 48 * f, 0, 48, 32);
  for (int f = 2; f <= 3; ++f) add(f, 1, 96, 4 * (f - 2), 50, 4);
  for (int f = 4; f <= 5; ++f) add(f, 1, 56 * (f - 4), 32, 56, 32);
  for (int f = 6; f <= 13; ++f) add(f, 1, 64 * (f - 6), 256, 64, 64);
  for (int f = 14; f <= 17; ++f) add(f, 1, 4 * (f - 14), 320, 4, 4);
  add(18, 1, 0, 372, 640, 32);
  // Numbers 19 and 20 have no entry.
  for (int f = 21; f <= 24; ++f) add(f, 1, 36 * (f - 21), 124, 36, 20);
  for (int f = 25; f <= 28; ++f) add(f, 1, 144 + 12 * (f - 25), 124, 12, 12);
  for (int f = 29; f <= 32; ++f) add(f, 1, 134 * (f - 29), 144, 134, 80);
  for (int f = 33; f <= 34; ++f) add(f, 1, 160 * (f - 33), 64, 160, 60);
  add(35, 1, 320, 64, 4, 50);
  add(36, 5, 0, 0, 120, 300);
  add(37, 5, 320, 0, 214, 300);
  for (int f = 38; f <= 42; ++f) add(f, 1, 16 * (f - 38), 324, 16, 16);
  for (int f = 43; f <= 51; ++f) {
    int k = f - 43;
    // Three to a row: frame 47 has k = 4, so it sits at left 200, top 120.
    add(f, 6, 200 * (k % 3), 120 * (k / 3), 200, 120);
  }
  for (int f = 52; f <= 55; ++f) add(f, 6, 32 * (f - 52), 360, 32, 32);
  for (int f = 56; f <= 58; ++f) add(f, 7, 30 * (f - 56), 100, 30, 36);
  add(59, 7, 90, 100, 32, 32);
  add(60, 7, 122, 100, 22, 22);
  return v;
}

std::vector<Placed> TileLayout() {
  std::vector<Placed> v;
  v.push_back({0, 1, {0, 448, 32, 480}});
  // Tile 5 spans x 128 to 160. Tile 0 lies apart, lower on the sheet.
  for (int t = 1; t <= 20; ++t) v.push_back({t, 1, {32 * (t - 1), 224, 32 * t, 256}});
  v.push_back({100, 3, {0, 0, 640, 320}});
  v.push_back({101, 4, {0, 0, 640, 320}});
  return v;
}

std::vector<Placed> GlyphLayout(int font) {
  std::vector<Placed> v;
  if (font == 0) {
    for (int g = 0; g <= 44; ++g) v.push_back({g, 2, {14 * g, 0, 14 * g + 14, 14}});
    // The second row restarts at the left edge, hence g - 45. Glyph 90 is absent in this font.
    for (int g = 45; g <= 89; ++g) v.push_back({g, 2, {14 * (g - 45), 14, 14 * (g - 45) + 14, 28}});
    v.push_back({91, 2, {0, 28, 14, 42}});
  } else {
    for (int g = 0; g <= 79; ++g) {
      // Twenty to a row below font 0's three rows: 'A' is glyph 33, so column 13, row 1, at left
      // 416, top 74.
      int c = g % 20, r = g / 20;
      v.push_back({g, 2, {32 * c, 42 + 32 * r, 32 * c + 32, 74 + 32 * r}});
    }
    for (int g = 80; g <= 90; ++g)
      v.push_back({g, 2, {32 * (g - 80), 170, 32 * (g - 80) + 32, 202}});
  }
  return v;
}

}  // namespace art
