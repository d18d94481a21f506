#include "fonts.h"

#include <algorithm>
#include <cmath>

#include "layout.h"
#include "text.h"

namespace art {

namespace {

// Font 0: white to pale blue inside a navy rim. Font 1: pale gold to orange inside a dark rim.
const Color kEdge0 = Rgb(14, 20, 58), kTop0 = Rgb(255, 255, 255), kBottom0 = Rgb(165, 192, 240);
const Color kEdge1 = Rgb(56, 14, 6), kTop1 = Rgb(255, 252, 214), kMid1 = Rgb(255, 206, 70),
            kBottom1 = Rgb(246, 116, 22);

Color Fill0(float t) {
  return Mix(kTop0, kBottom0, t);
}
Color Fill1(float t) {
  return t < 0.5f ? Mix(kTop1, kMid1, t / 0.5f) : Mix(kMid1, kBottom1, (t - 0.5f) / 0.5f);
}

Rgb8 Byte(Color c) {
  return {static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255)),
          static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255)),
          static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255))};
}

// The entries of one font: its rim, blends of rim and fill, and the fill gradient.
int RampEntries(Palette& pal, int at, Color edge, Color (*fill)(float)) {
  pal[at++] = Byte(edge);
  for (float k : {0.3f, 0.55f, 0.78f}) pal[at++] = Byte(Mix(edge, fill(0.5f), k));
  for (float t : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) pal[at++] = Byte(fill(t));
  return at;
}

constexpr int kFont0First = 1, kFont0Last = 10, kFont1First = 11, kFont1Last = 20;

}  // namespace

int SharedEntries(Palette& pal) {
  pal[0] = {0, 0, 0};
  int at = RampEntries(pal, kFont0First, kEdge0, Fill0);
  at = RampEntries(pal, at, kEdge1, Fill1);
  return at;
}

Indexed FontSheet(const std::string& fontDir, const Palette& pal) {
  Indexed sheet(640, 480);
  Font mono(fontDir + "/DejaVuSansMono-Bold.ttf");
  ColorMapper map0(pal, kFont0First, kFont0Last), map1(pal, kFont1First, kFont1Last);
  struct Style {
    int size, baseline;
    float stretch, outline;
    Color edge;
    Color (*fill)(float);
    ColorMapper* map;
  };
  const Style styles[2] = {{12, 10, 1.4f, 1.0f, kEdge0, Fill0, &map0},
                           {26, 23, 1.5f, 2.0f, kEdge1, Fill1, &map1}};
  float asc[2], desc[2];
  mono.Metrics(12, asc[0], desc[0]);
  mono.Metrics(26, asc[1], desc[1]);
  for (int font = 0; font < 2; ++font) {
    const Style& st = styles[font];
    const int cell = font == 0 ? 14 : 32;
    for (const Placed& g : GlyphLayout(font)) {
      char ch = static_cast<char>(g.number + 32);
      if (ch == ' ') continue;
      Mask m = mono.Line(std::string(1, ch), st.size, st.stretch, 0, 3);
      Mask e = Dilate(m, st.outline);
      // Centre the ink across the cell; the baseline is fixed so letters line up.
      int l = m.w, r = -1;
      for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
          if (e.At(x, y) > 0.5f) {
            l = std::min(l, x);
            r = std::max(r, x);
          }
      if (r < 0) continue;
      int ox = (cell - (r - l + 1)) / 2 - l;
      int oy = st.baseline - m.baseline;
      // The gradient runs over the cap height, the same for every letter.
      float top = st.baseline - asc[font] * 0.78f, bottom = static_cast<float>(st.baseline);
      for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
          int cx = x + ox, cy = y + oy;
          if (cx < 0 || cy < 0 || cx >= cell || cy >= cell) continue;
          float ea = e.At(x, y), fa = m.At(x, y);
          if (ea < 0.5f) continue;
          Color f = st.fill(Clamp01((cy - top) / (bottom - top)));
          Color col = Mix(st.edge, f, Clamp01(fa * 1.15f));
          sheet.At(g.rect.left + cx, g.rect.top + cy) = st.map->Nearest(col.r, col.g, col.b);
        }
    }
  }
  return sheet;
}

}  // namespace art
