/*
 * Renders a line of text to a coverage mask and paints such masks on a canvas. Font::Line loads
 * each glyph through FreeType, copies its bitmap while tracking the bounds, then composes the
 * copies into one Mask sized to fit. DrawTextMask lays down glow, outline and fill from that mask,
 * using Dilate for the first two. Dilate keeps the mask's size, so the padding given to Line must
 * leave room for the widest radius.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace art {

// The library handle is stored before the face is opened, so the destructor still releases it when
// the font file fails to load; face_ then stays null.
Font::Font(const std::string& path) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return;
  face_ = face;
}

Font::~Font() {
  // The face belongs to the library, so it goes first.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void Font::Metrics(int size, float& ascender, float& descender) {
  FT_Face face = static_cast<FT_Face>(face_);
  ascender = descender = 0;
  if (face == nullptr) return;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  // FreeType's size metrics are in 1/64 pixel, with the descender negative below the baseline.
  ascender = face->size->metrics.ascender / 64.0f;
  descender = -face->size->metrics.descender / 64.0f;
}

Mask Font::Line(const std::string& text, int size, float stretch, float tracking, int pad,
                float bold, float slant) {
  FT_Face face = static_cast<FT_Face>(face_);
  if (face == nullptr) return Mask(1, 1);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  // 16.16 fixed point: x becomes stretch * x + slant * y. The transform applies to the advance
  // too, so stretching also spreads the pen steps.
  FT_Matrix mat{static_cast<FT_Fixed>(stretch * 65536), static_cast<FT_Fixed>(slant * 65536), 0,
                0x10000};
  FT_Set_Transform(face, &mat, nullptr);
  struct Piece {
    std::vector<float> a;
    int w, h, left, top;
    float pen;
  };
  std::vector<Piece> pieces;
  float pen = 0;
  int minX = 0, maxX = 1, minY = 0, maxY = 1;
  // Each byte is one character code, so a multi-byte UTF-8 sequence is not joined. A glyph that
  // fails to load or render is skipped without moving the pen.
  for (unsigned char ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    if (g->format == FT_GLYPH_FORMAT_OUTLINE && bold > 0)
      FT_Outline_EmboldenXY(&g->outline, static_cast<FT_Pos>(bold * 64),
                            static_cast<FT_Pos>(bold * 16));
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) continue;
    Piece p;
    p.w = static_cast<int>(g->bitmap.width);
    p.h = static_cast<int>(g->bitmap.rows);
    p.left = g->bitmap_left;
    p.top = g->bitmap_top;
    p.pen = pen;
    // The next load reuses the glyph slot, so the pixels must be copied out now.
    p.a.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        p.a[static_cast<size_t>(y) * p.w + x] = g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0f;
    // This must round the pen exactly as the composing loop does: Ref checks no bounds.
    int px = static_cast<int>(std::floor(pen)) + p.left;
    minX = std::min(minX, px);
    maxX = std::max(maxX, px + p.w);
    minY = std::min(minY, -p.top);
    maxY = std::max(maxY, -p.top + p.h);
    pen += g->advance.x / 64.0f + tracking;
    pieces.push_back(std::move(p));
  }
  // The transform stays on the face until replaced.
  FT_Set_Transform(face, nullptr, nullptr);
  maxX = std::max(maxX, static_cast<int>(std::ceil(pen)));
  Mask m(maxX - minX + 2 * pad, maxY - minY + 2 * pad);
  m.originX = pad - minX;
  m.baseline = pad - minY;
  for (const Piece& p : pieces) {
    int ox = m.originX + static_cast<int>(std::floor(p.pen)) + p.left;
    int oy = m.baseline - p.top;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        float& d = m.Ref(ox + x, oy + y);
        // Neighbouring glyphs may overlap; their coverage adds up, capped at 1.
        d = std::min(1.0f, d + p.a[static_cast<size_t>(y) * p.w + x]);
      }
  }
  return m;
}

Mask Dilate(const Mask& m, float r) {
  Mask out = m;
  int ir = static_cast<int>(std::ceil(r));
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float best = 0;
      for (int dy = -ir; dy <= ir; ++dy)
        for (int dx = -ir; dx <= ir; ++dx) {
          float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // With r = 2, a pixel at distance 1 counts fully, at 2 by half, and from 2.5 on not at
          // all.
          float k = Clamp01(r + 0.5f - d);
          if (k <= 0) continue;
          best = std::max(best, m.At(x + dx, y + dy) * k);
        }
      out.Ref(x, y) = best;
    }
  return out;
}

void DrawTextMask(Canvas& c, const Mask& m, int x, int y, const std::function<Color(float)>& fill,
                  Color edge, float outline, Color glow, float glowRadius) {
  if (glowRadius > 0 && glow.a > 0) {
    Mask g = Dilate(m, glowRadius);
    for (int j = 0; j < m.h; ++j)
      for (int i = 0; i < m.w; ++i) c.Blend(x + i, y + j, glow, g.At(i, j) * 0.5f);
  }
  Mask e = outline > 0 ? Dilate(m, outline) : m;
  // Where the ink is, find its vertical extent so the fill gradient spans the letters.
  int top = m.h, bottom = 0;
  for (int j = 0; j < m.h; ++j)
    for (int i = 0; i < m.w; ++i)
      if (m.At(i, j) > 0.1f) {
        top = std::min(top, j);
        bottom = std::max(bottom, j);
      }
  // At least 1, so ink on a single row does not divide by zero. With ink on rows 10 to 30, row 20
  // asks fill for 0.5.
  float span = std::max(1, bottom - top);
  for (int j = 0; j < m.h; ++j) {
    Color f = fill(Clamp01((j - top) / span));
    for (int i = 0; i < m.w; ++i) {
      float ea = e.At(i, j), fa = m.At(i, j);
      if (ea <= 0) continue;
      Color col = Mix(edge, f, fa);
      // Opacity comes from the outline's coverage alone; any alpha in edge or fill is dropped.
      col.a = 1;
      c.Blend(x + i, y + j, col, ea);
    }
  }
}

}  // namespace art
