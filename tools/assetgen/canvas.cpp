/*
 * Rasterises anti-aliased shapes, glows and noise into an in-memory grid of premultiplied RGBA
 * floats. The shape helpers turn a shape into a bounding box plus an inside-test and hand both to
 * Canvas::Fill, which counts sample hits and passes the ratio to Blend as coverage. Glow goes
 * through AddLight instead, so light adds up rather than covering what is below. Colours enter and
 * leave in straight form: the writers multiply by alpha and Get divides it back out. The hash and
 * noise functions keep no state, so equal arguments give equal results.
 */
#include "canvas.h"

#include <algorithm>

namespace art {

// There is no range check here, unlike in the writers, so callers must keep x and y inside the
// canvas.
Color Canvas::Get(int x, int y) const {
  const P& p = px_[static_cast<size_t>(y) * w_ + x];
  if (p.a <= 0) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Canvas::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[static_cast<size_t>(y) * w_ + x] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::Blend(int x, int y, Color c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  // Colour alpha and coverage merge into one weight: alpha 0.5 at coverage 0.5 replaces a quarter
  // of the pixel.
  float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  P& p = px_[static_cast<size_t>(y) * w_ + x];
  p.r = c.r * a + p.r * (1 - a);
  p.g = c.g * a + p.g * (1 - a);
  p.b = c.b * a + p.b * (1 - a);
  p.a = a + p.a * (1 - a);
}

void Canvas::AddLight(int x, int y, Color c, float amount) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || amount <= 0) return;
  P& p = px_[static_cast<size_t>(y) * w_ + x];
  // Light on a transparent pixel becomes a glow of its own colour.
  float na = std::max(p.a, Clamp01(amount));
  // Capping at the new alpha keeps each premultiplied channel from exceeding it, so Get cannot
  // return a component above 1. On an empty pixel, amount 0.5 with colour (1, 0.5, 0) stores (0.5,
  // 0.25, 0, 0.5), which reads back as the same colour at half alpha.
  p.r = std::min(p.r + c.r * amount, na);
  p.g = std::min(p.g + c.g * amount, na);
  p.b = std::min(p.b + c.b * amount, na);
  p.a = na;
}

void Canvas::Clear(Color c) {
  for (auto& p : px_) p = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::Fill(int x0, int y0, int x1, int y1, const std::function<bool(float, float)>& inside,
                  const std::function<Color(float, float)>& color, int n) {
  // Clipping first lets callers pass boxes that hang off the canvas; a box wholly outside leaves
  // the loops empty.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_);
  y1 = std::min(y1, h_);
  const float inv = 1.0f / n;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      // Samples sit at the centres of an n x n sub-grid. With n = 4, a pixel with 4 of its 16
      // samples inside gets coverage 0.25.
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx)
          if (inside(x + (sx + 0.5f) * inv, y + (sy + 0.5f) * inv)) ++hits;
      if (hits == 0) continue;
      Blend(x, y, color(x + 0.5f, y + 0.5f), static_cast<float>(hits) / (n * n));
    }
  }
}

void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.h_; ++y)
    for (int x = 0; x < src.w_; ++x) {
      Color c = src.Get(x, y);
      // Blend drops pixels that land outside the destination, so dx and dy may be negative.
      if (c.a > 0) Blend(x + dx, y + dy, c, opacity);
    }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  // The new canvas starts fully transparent, and parts of the rectangle beyond the source stay
  // that way.
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (x + i >= 0 && y + j >= 0 && x + i < w_ && y + j < h_)
        out.px_[static_cast<size_t>(j) * w + i] = px_[static_cast<size_t>(y + j) * w_ + x + i];
  return out;
}

Canvas Canvas::MirrorX() const {
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      out.px_[static_cast<size_t>(y) * w_ + x] = px_[static_cast<size_t>(y) * w_ + (w_ - 1 - x)];
  return out;
}

// Even-odd rule: each edge crossed by a ray from the point towards +x flips the result, so doubly
// covered areas count as outside. An empty polygon contains nothing.
bool InPolygon(const std::vector<Vec>& poly, float x, float y) {
  bool in = false;
  size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec& a = poly[i];
    const Vec& b = poly[j];
    // The first test passes only when the edge's ends lie on different sides of y, which also
    // rules out dividing by zero on horizontal edges.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float SegmentDistance(Vec a, Vec b, float x, float y) {
  float vx = b.x - a.x, vy = b.y - a.y;
  float wx = x - a.x, wy = y - a.y;
  float len2 = vx * vx + vy * vy;
  // Clamping t keeps the nearest point on the segment, giving round ends. A zero-length segment
  // uses t = 0 and measures the distance to a.
  float t = len2 > 0 ? Clamp01((wx * vx + wy * vy) / len2) : 0;
  float dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float Hash01(uint32_t a, uint32_t b, uint32_t c) {
  // Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
  return (Hash(a, b, c) >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, int periodX, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Smoothstep easing flattens the slope at lattice points, hiding the grid creases that linear
  // blending would show.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto wrap = [periodX](int v) {
    if (periodX <= 0) return v;
    // The remainder takes the sign of v, so negatives need shifting: with period 8, -1 becomes 7.
    int m = v % periodX;
    return m < 0 ? m + periodX : m;
  };
  int x0 = wrap(ix), x1 = wrap(ix + 1);
  auto h = [seed](int a, int b) {
    return Hash01(static_cast<uint32_t>(a), static_cast<uint32_t>(b), seed);
  };
  float a = h(x0, iy) + (h(x1, iy) - h(x0, iy)) * tx;
  float b = h(x0, iy + 1) + (h(x1, iy + 1) - h(x0, iy + 1)) * tx;
  return a + (b - a) * ty;
}

float Fbm(float x, float y, int octaves, int periodX, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // A different seed per octave stops the layers from repeating one another's lattice values.
    sum += amp * ValueNoise(x, y, periodX, seed + static_cast<uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    // The period must double along with x to keep the same repeat width: period 4 at the first
    // octave becomes 8 once x is doubled.
    if (periodX > 0) periodX *= 2;
  }
  // Dividing by the summed weights keeps the result in the 0..1 range; octaves must be at least 1.
  return sum / norm;
}

void FillPolygon(Canvas& c, const std::vector<Vec>& poly,
                 const std::function<Color(float, float)>& color) {
  // Inverted start bounds mean an empty polygon yields an empty box and draws nothing.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vec& v : poly) {
    x0 = std::min(x0, v.x);
    y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  c.Fill(
      static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
      static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1,
      [&](float x, float y) { return InPolygon(poly, x, y); }, color);
}

void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry,
                 const std::function<Color(float, float)>& color) {
  c.Fill(
      static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
      static_cast<int>(std::ceil(cx + rx)) + 1, static_cast<int>(std::ceil(cy + ry)) + 1,
      [&](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
      },
      color);
}

void FillRect(Canvas& c, float x0, float y0, float x1, float y1, Color color) {
  c.Fill(
      static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
      static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1,
      [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
      [&](float, float) { return color; });
}

void FillCapsule(Canvas& c, Vec a, Vec b, float r, Color color) {
  int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - r));
  int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - r));
  int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + r)) + 1;
  int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + r)) + 1;
  c.Fill(
      x0, y0, x1, y1, [&](float x, float y) { return SegmentDistance(a, b, x, y) <= r; },
      [&](float, float) { return color; });
}

void Glow(Canvas& c, float cx, float cy, float radius, Color color, float strength) {
  int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
  int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) / radius;
      if (d >= 1) continue;
      // Squared falloff fades smoothly to the rim: halfway out, strength 0.8 adds 0.2.
      float k = (1 - d) * (1 - d);
      c.AddLight(x, y, color, strength * k);
    }
}

}  // namespace art
