#include "fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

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

namespace {

// Ink extent of a mask's columns above `cut`; false when it has none.
bool InkColumns(const Mask& m, float cut, int& l, int& r) {
  l = m.w;
  r = -1;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.At(x, y) > cut) {
        l = std::min(l, x);
        r = std::max(r, x);
      }
  return r >= 0;
}

// Arcade lettering: every letter is widened (or narrowed) to the same fill width, so text drawn
// at the cell pitch reads as words rather than spaced-out characters. The narrow letters come
// from the monospaced face, whose i, l, I, j and 1 have serifs, and they and the punctuation are
// widened further, so that a line reads evenly. Each letter sits on a
// dark rim; font 1 also casts a shadow down and right in the rim's colour (font 0 stays short
// enough that lines stacked at its 14-pixel pitch keep two clear rows between them). The key
// colour is never part of a letter.
struct Style {
  int cell, size, baseline;
  float fill, bold, outline;
  int shadow;
  Color edge;
  Color (*fill_)(float);
  int first, last;  // the font's palette entries
};

const Style kStyles[2] = {
    {14, 10, 9, 10.6f, 0.8f, 1.0f, 0, kEdge0, Fill0, kFont0First, kFont0Last},
    {32, 25, 22, 26.5f, 1.8f, 1.6f, 2, kEdge1, Fill1, kFont1First, kFont1Last}};

bool Serifed(char ch) {
  return std::strchr("ilIj1|", ch) != nullptr;
}

// One glyph as palette indices in its cell, row by row (0 where nothing is drawn).
std::vector<uint8_t> GlyphCell(Font& face, Font& mono, int font, char ch, ColorMapper& map) {
  const Style& st = kStyles[font];
  std::vector<uint8_t> cell(static_cast<size_t>(st.cell) * st.cell);
  if (ch == ' ') return cell;
  Font& f = Serifed(ch) && mono.Ok() ? mono : face;
  float asc, desc;
  face.Metrics(st.size, asc, desc);
  const std::string text(1, ch);
  // Punctuation is heavier, so that a dot or a stroke holds its own in a wide cell.
  const float bold =
      st.bold + (font == 0 && std::ispunct(static_cast<unsigned char>(ch)) ? 0.7f : 0.0f);
  Mask probe = f.Line(text, st.size, 1.0f, 0, 0, bold);
  int l, r;
  if (!InkColumns(probe, 0.3f, l, r)) return cell;
  const float natural = static_cast<float>(r - l + 1);
  const bool narrow = natural < st.fill * 0.5f;
  const float stretch = narrow ? std::min(1.7f, st.fill * 0.55f / natural + 0.8f)
                               : std::clamp(st.fill / natural, 0.7f, 2.4f);
  const int pad = 4;
  Mask m = f.Line(text, st.size, stretch, 0, pad, bold);
  Mask e = Dilate(m, st.outline);
  if (!InkColumns(e, 0.5f, l, r)) return cell;
  // Centre rim and shadow across the cell; the baseline is fixed so letters line up.
  const int ox = (st.cell - (r - l + 1 + st.shadow)) / 2 - l;
  const int oy = st.baseline - m.baseline;
  // The gradient runs over the cap height, the same for every letter.
  const float top = st.baseline - asc * 0.76f, bottom = static_cast<float>(st.baseline);
  auto put = [&](int x, int y, uint8_t v) {
    int cx = x + ox, cy = y + oy;
    if (cx < 0 || cy < 0 || cx >= st.cell || cy >= st.cell) return;
    cell[static_cast<size_t>(cy) * st.cell + cx] = v;
  };
  if (st.shadow > 0)
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x)
        if (e.At(x - st.shadow, y - st.shadow) >= 0.5f) put(x, y, static_cast<uint8_t>(st.first));
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float ea = e.At(x, y), fa = m.At(x, y);
      if (ea < 0.5f) continue;
      Color fill = st.fill_(Clamp01((y + oy - top) / (bottom - top)));
      Color col = Mix(st.edge, fill, Clamp01(fa * 1.2f));
      put(x, y, map.Nearest(col.r, col.g, col.b));
    }
  return cell;
}

}  // namespace

Indexed FontSheet(const std::string& fontDir, const Palette& pal) {
  Indexed sheet(640, 480);
  Font face(fontDir + "/DejaVuSans-Bold.ttf"), mono(fontDir + "/DejaVuSansMono-Bold.ttf");
  for (int font = 0; font < 2; ++font) {
    const Style& st = kStyles[font];
    ColorMapper map(pal, st.first, st.last);
    for (const Placed& g : GlyphLayout(font)) {
      std::vector<uint8_t> cell =
          GlyphCell(face, mono, font, static_cast<char>(g.number + 32), map);
      for (int y = 0; y < st.cell; ++y)
        for (int x = 0; x < st.cell; ++x)
          if (uint8_t v = cell[static_cast<size_t>(y) * st.cell + x])
            sheet.At(g.rect.left + x, g.rect.top + y) = v;
    }
  }
  return sheet;
}

int GameTextWidth(int font, const std::string& text) {
  return kStyles[font].cell * static_cast<int>(text.size());
}

void DrawGameText(Canvas& c, const std::string& fontDir, int font, const std::string& text, int x,
                  int y) {
  Palette shared{};
  SharedEntries(shared);
  Font face(fontDir + "/DejaVuSans-Bold.ttf"), mono(fontDir + "/DejaVuSansMono-Bold.ttf");
  const Style& st = kStyles[font];
  ColorMapper map(shared, st.first, st.last);
  for (char ch : text) {
    std::vector<uint8_t> cell = GlyphCell(face, mono, font, ch, map);
    for (int j = 0; j < st.cell; ++j)
      for (int i = 0; i < st.cell; ++i)
        if (uint8_t v = cell[static_cast<size_t>(j) * st.cell + i])
          c.Set(x + i, y + j, Rgb(shared[v].r, shared[v].g, shared[v].b));
    x += st.cell;
  }
}

}  // namespace art
