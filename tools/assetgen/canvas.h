// Floating-point RGBA canvas with anti-aliased shape filling: everything the art is drawn with.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// Straight (not premultiplied) colour, components 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Color Rgb(int r, int g, int b, float a = 1.0f) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
inline Color Mix(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
inline Color Scale(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}
inline Color WithAlpha(Color c, float a) {
  return {c.r, c.g, c.b, a};
}
inline float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

struct Vec {
  float x = 0, y = 0;
};

// Pixels are stored premultiplied so that compositing stays simple and exact.
class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

  int W() const { return w_; }
  int H() const { return h_; }

  // Straight colour of a pixel (alpha 0 gives black with alpha 0).
  Color Get(int x, int y) const;
  void Set(int x, int y, Color c);
  // Source-over composite of a straight colour with extra coverage.
  void Blend(int x, int y, Color c, float coverage = 1.0f);
  // Additive light (ignores alpha of the destination, raises it to at least the light's).
  void AddLight(int x, int y, Color c, float amount);
  void Clear(Color c);

  // Fill the pixels of [x0,x1)x[y0,y1) where `inside` holds, anti-aliased by n x n samples;
  // colour evaluated at the pixel centre.
  void Fill(int x0, int y0, int x1, int y1, const std::function<bool(float, float)>& inside,
            const std::function<Color(float, float)>& color, int n = 4);
  // Composite another canvas at (dx, dy).
  void Draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
  // Copy a rectangle out.
  Canvas Crop(int x, int y, int w, int h) const;
  // Horizontal mirror.
  Canvas MirrorX() const;

 private:
  struct P {
    float r = 0, g = 0, b = 0, a = 0;
  };
  int w_ = 0, h_ = 0;
  std::vector<P> px_;
};

// Shapes as inside-tests.
bool InPolygon(const std::vector<Vec>& poly, float x, float y);
float SegmentDistance(Vec a, Vec b, float x, float y);

// Deterministic hashing and noise; `period` makes the noise repeat (0 = no repeat).
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float ValueNoise(float x, float y, int periodX, uint32_t seed);
float Fbm(float x, float y, int octaves, int periodX, uint32_t seed);

// A small deterministic generator for art and sound.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
  int Int(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t s_;
};

// Convenience drawing built on Fill.
void FillPolygon(Canvas& c, const std::vector<Vec>& poly,
                 const std::function<Color(float, float)>& color);
void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry,
                 const std::function<Color(float, float)>& color);
void FillRect(Canvas& c, float x0, float y0, float x1, float y1, Color color);
void FillCapsule(Canvas& c, Vec a, Vec b, float r, Color color);
// Radial light: additive glow falling off to zero at `radius`.
void Glow(Canvas& c, float cx, float cy, float radius, Color color, float strength);

}  // namespace art
