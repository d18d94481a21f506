// Text through FreeType: coverage masks of single glyphs and of whole lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct Mask {
  int w = 0, h = 0;
  std::vector<float> a;
  // Pen origin of the first character and the baseline, in mask pixels.
  int originX = 0, baseline = 0;
  Mask() = default;
  Mask(int width, int height) : w(width), h(height), a(static_cast<size_t>(width) * height) {}
  float At(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : a[static_cast<size_t>(y) * w + x];
  }
  float& Ref(int x, int y) { return a[static_cast<size_t>(y) * w + x]; }
};

class Font {
 public:
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  bool Ok() const { return face_ != nullptr; }

  // One line of text, `size` pixels per em, stretched horizontally by `stretch`,
  // with `tracking` extra pixels between characters. `pad` empty pixels on every side. `bold`
  // thickens the upright strokes by that many pixels (the flat ones by a quarter, so that the
  // dots of i and j stay apart); `slant` leans the letters (x += slant * height),
  // which turns an upright face into its oblique.
  Mask Line(const std::string& text, int size, float stretch = 1.0f, float tracking = 0.0f,
            int pad = 0, float bold = 0.0f, float slant = 0.0f);
  // Font metrics at a size: ascender and descender in pixels (descender positive).
  void Metrics(int size, float& ascender, float& descender);

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
};

// Grow a mask by a disc of radius r (anti-aliased at its rim).
Mask Dilate(const Mask& m, float r);

// Text drawn as the game's titles are: an outline of `edge` `outline` pixels wide, a fill whose
// colour depends on the position inside the mask (0..1 from top to bottom), and an optional
// soft glow. (x, y) is where the mask's top-left corner lands.
void DrawTextMask(Canvas& c, const Mask& m, int x, int y, const std::function<Color(float)>& fill,
                  Color edge, float outline, Color glow = {0, 0, 0, 0}, float glowRadius = 0);

}  // namespace art
