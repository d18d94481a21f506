// Palettes, mapping of drawn art to palette entries, and writing BMP and PNG files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};
using Palette = std::array<Rgb8, 256>;

struct Indexed {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Indexed() = default;
  Indexed(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
  uint8_t& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  uint8_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  // Copy `src` into this image at (dx, dy).
  void Paste(const Indexed& src, int dx, int dy);
};

// Entries 0..fixedCount-1 come from `fixed`; the rest are fitted to the colours of `art`
// (median cut refined by a few k-means passes). No fitted entry is pure black.
Palette FitPalette(const std::vector<const Canvas*>& art, const Palette& fixed, int fixedCount);

// Nearest-entry search restricted to entries lo..hi, cached per colour.
class ColorMapper {
 public:
  ColorMapper(const Palette& pal, int lo, int hi);
  uint8_t Nearest(float r, float g, float b);

 private:
  const Palette& pal_;
  int lo_, hi_;
  std::vector<int16_t> cache_;
};

// A sprite: pixels below half coverage become index 0 (transparent), the rest are composited
// over `edge` (so anti-aliased rims darken instead of fringing) and never take index 0.
Indexed MapSprite(const Canvas& c, ColorMapper& m, Color edge);
// An opaque picture, with ordered dithering of `dither` (in 0..1 colour units) against banding.
Indexed MapOpaque(const Canvas& c, ColorMapper& m, float dither);

std::vector<uint8_t> EncodeBmp(const Indexed& img, const Palette& pal);
// The palette as a packed DIB (information header, colour table, pixels), as a resource holds it.
std::vector<uint8_t> EncodeDib(const Indexed& img, const Palette& pal);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// RGB image for previews.
struct RgbImage {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // r, g, b per pixel
  RgbImage() = default;
  RgbImage(int width, int height, Rgb8 fill);
  void Put(int x, int y, Rgb8 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};
// Rows of 8-bit RGB (channels 3) or RGBA (4) pixels, top row first; level is zlib's
// compression level, or -1 for libpng's default.
bool WritePngPixels(const std::string& path, int width, int height, int channels,
                    const uint8_t* pixels, int level);
bool WritePng(const std::string& path, const RgbImage& img);

}  // namespace art
