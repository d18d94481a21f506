// Backgrounds, the status panel, the radar noise and the three full-screen pictures.
#include <algorithm>
#include <cmath>
#include <memory>

#include "art.h"
#include "fonts.h"
#include "text.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

Color Ramp(const std::vector<std::pair<float, Color>>& stops, float y) {
  if (y <= stops.front().first) return stops.front().second;
  for (size_t i = 1; i < stops.size(); ++i)
    if (y <= stops[i].first) {
      float t = (y - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
      return Mix(stops[i - 1].second, stops[i].second, t);
    }
  return stops.back().second;
}

Color Opaque(Color c) {
  return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
}

// Periodic fractal noise across a 640-pixel width: `cells` noise cells per 640 pixels.
float WrapFbm(float x, float y, int cells, int octaves, uint32_t seed, int width = 640) {
  return Fbm(x * cells / width, y, octaves, cells, seed);
}

// The dusk landscape of levels 1 and 3, 640 x 640. Rows 0..239 slide as fast as the camera, like
// the near ground (540..639), so the high sky there changes only from row to row and stands
// still to the eye; the clouds, the mountains and the valley (240..539) slide at half speed.
const Canvas& LevelPicture() {
  static std::unique_ptr<Canvas> pic;
  if (pic) return *pic;
  pic = std::make_unique<Canvas>(640, 640);
  Canvas& c = *pic;
  const std::vector<std::pair<float, Color>> sky = {
      {0, Rgb(8, 10, 36)},      {180, Rgb(30, 26, 82)},   {290, Rgb(82, 48, 120)},
      {370, Rgb(170, 84, 118)}, {430, Rgb(240, 140, 96)}, {480, Rgb(255, 196, 120)}};
  const float sunX = 400, sunY = 470;
  for (int y = 0; y < 540; ++y)
    for (int x = 0; x < 640; ++x) {
      Color col = Ramp(sky, static_cast<float>(y));
      // The sun's glow low over the mountains (nearest repeat counts).
      float dx = std::fabs(x - sunX);
      dx = std::min(dx, 640 - dx);
      float g = std::exp(-(dx * dx) / (2 * 150.0f * 150.0f) -
                         ((y - sunY) * (y - sunY)) / (2 * 90.0f * 90.0f));
      if (y >= 240) col = Mix(col, Rgb(255, 210, 140), 0.55f * g);
      if (y >= 242 && y < 330) {
        // Clouds: long streaks lit from below by the sunset, behind the mountains.
        float band =
            Smooth(242, 262, static_cast<float>(y)) * (1 - Smooth(300, 330, static_cast<float>(y)));
        float n = WrapFbm(static_cast<float>(x), y / 12.0f, 6, 5, 21);
        float d = Smooth(0.52f, 0.68f, n) * band;
        if (d > 0) {
          float under = WrapFbm(static_cast<float>(x), (y + 3) / 12.0f, 6, 5, 21);
          float rim = Clamp01((n - under) * 6 + 0.5f);
          Color cloud = Mix(Rgb(110, 66, 128), Rgb(240, 150, 130), rim * 0.8f);
          col = Mix(col, cloud, d * 0.75f);
        }
      }
      c.Set(x, y, Opaque(col));
    }
  // Far range, hazy, then a nearer, darker one; ridged noise gives them peaks.
  auto ridged = [](float x, float y, int cells, uint32_t seed) {
    float n = WrapFbm(x, y, cells, 5, seed);
    return 1 - std::fabs(2 * n - 1);
  };
  for (int x = 0; x < 640; ++x) {
    float fx = static_cast<float>(x);
    float ridge = 392 - 78 * std::pow(ridged(fx, 0.5f, 5, 31), 1.6f);
    float ridge2 = 448 - 60 * std::pow(ridged(fx, 3.5f, 8, 47), 1.4f);
    for (int y = static_cast<int>(ridge) - 1; y < 540; ++y) {
      float cover = Clamp01(y + 1 - ridge);
      float depth = (y - ridge) / 140.0f;
      float n = WrapFbm(fx, y / 24.0f, 24, 3, 33);
      // Faces: spurs run down from every peak; the side turned toward the low sun is lit, the
      // other falls into shade. The spur pattern leans with depth so the faces read as slopes.
      float spur = ridged(fx + (y - ridge) * 0.6f, 0.5f + y / 90.0f, 10, 37);
      float spurR = ridged(fx + 3 + (y - ridge) * 0.6f, 0.5f + y / 90.0f, 10, 37);
      float lit = Clamp01(0.5f + (spurR - spur) * 5);
      Color shade = Mix(Rgb(92, 64, 128), Rgb(70, 54, 112), Clamp01(depth));
      Color light = Mix(Rgb(196, 128, 150), Rgb(150, 96, 136), Clamp01(depth));
      Color col = Mix(shade, light, lit);
      float snowLine = (380 - ridge) * 0.35f;  // the higher the peak, the more snow
      if (y - ridge < snowLine * (0.6f + 0.8f * n))
        col = Mix(col, Mix(Rgb(170, 150, 200), Rgb(255, 222, 226), lit), 0.7f);
      col = Mix(col, Rgb(255, 190, 150), 0.2f * (1 - Clamp01(depth * 2)));
      c.Blend(x, y, Opaque(Scale(col, 0.94f + 0.12f * n)), cover);
    }
    for (int y = static_cast<int>(ridge2) - 1; y < 540; ++y) {
      float cover = Clamp01(y + 1 - ridge2);
      float n = WrapFbm(fx, y / 6.0f, 64, 3, 35);
      // The slope facing the sun is lit.
      float slope = ridged(fx + 2, 3.5f, 8, 47) - ridged(fx - 2, 3.5f, 8, 47);
      float lit = Clamp01(0.5f + slope * 6) * (1 - Clamp01((y - ridge2) / 50));
      Color col = Mix(Rgb(44, 40, 86), Rgb(170, 100, 126), lit * 0.7f);
      col = Mix(col, Rgb(26, 26, 60), Clamp01((y - ridge2) / 90));
      c.Blend(x, y, Opaque(Scale(col, 0.88f + 0.24f * n)), cover);
    }
  }
  // Valley floor with the haze over it and far city lights.
  for (int y = 470; y < 540; ++y)
    for (int x = 0; x < 640; ++x) {
      float top = 478 + 6 * WrapFbm(static_cast<float>(x), 7.5f, 12, 3, 61);
      if (y < top) continue;
      float t = (y - top) / (540 - top);
      Color col = Mix(Rgb(70, 56, 100), Rgb(20, 26, 50), Smooth(0, 0.6f, t));
      // Far towns: blocks of buildings, a shade darker than the haze, lit window by window.
      float cluster = WrapFbm(static_cast<float>(x), 9.0f, 16, 3, 71);
      const int lot = x / 7;  // buildings 5 or 6 pixels wide with a gap
      const uint32_t lotSeed = static_cast<uint32_t>(lot % (640 / 7 + 1));
      const int width = 5 + static_cast<int>(Hash(lotSeed, 75) % 2);
      const float height = 5 + 14 * Hash01(lotSeed, 77) * Smooth(0.5f, 0.7f, cluster);
      const bool inLot = x % 7 < width && x < 637;
      if (inLot && cluster > 0.5f && y > 528 - height) {
        col = Mix(col, Rgb(14, 14, 34), 0.6f);
        if (y == static_cast<int>(528 - height) + 1) col = Mix(col, Rgb(150, 100, 130), 0.4f);
        const int wx = x % 7, wy = y - static_cast<int>(528 - height);
        if (wx >= 1 && wx < width - 1 && wy >= 3 && wy % 3 == 0 &&
            Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 73) > 0.45f)
          col = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 79) > 0.8f
                    ? Rgb(255, 246, 210)
                    : Rgb(255, 196, 110);
      }
      c.Set(x, y, Opaque(col));
    }
  // Near ground: a meadow, a road, rocks along its far edge.
  for (int y = 540; y < 640; ++y)
    for (int x = 0; x < 640; ++x) {
      float t = (y - 540) / 100.0f;
      // Grass in clumps and tufts, their grain growing toward the viewer.
      float streak = WrapFbm(static_cast<float>(x), y / (2.0f + t * 6), 16, 4, 81);
      float clump = WrapFbm(static_cast<float>(x), y / (3.0f + t * 10), 40, 3, 85);
      float tuft = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 87);
      Color col = Mix(Rgb(58, 70, 70), Rgb(22, 38, 30), Smooth(0, 0.5f, t));
      col = Mix(col, Rgb(14, 22, 18), Smooth(0.6f, 1.0f, t));
      col = Mix(col, Rgb(66, 84, 54), 0.45f * Smooth(0.5f, 0.75f, clump) * (1 - t * 0.5f));
      col = Scale(col, 0.78f + 0.3f * streak + (tuft > 0.85f ? 0.18f : (tuft < 0.1f ? -0.12f : 0)));
      if (y < 543) col = Mix(col, Rgb(140, 110, 120), 0.45f * (543 - y) / 3.0f);  // rim of light
      if (y >= 604 && y < 616) {
        col = Mix(Rgb(62, 62, 78), Rgb(44, 44, 56), (y - 604) / 12.0f);
        col = Scale(col,
                    0.9f + 0.2f * Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 83));
        if (y >= 609 && y < 611 && (x % 40) < 20) col = Rgb(230, 200, 90);
      }
      if (y == 603 || y == 616) col = Rgb(110, 110, 120);
      c.Set(x, y, Opaque(col));
    }
  // Rocks and bushes along the meadow's far edge.
  Rng rng(91);
  for (int i = 0; i < 40; ++i) {
    float x = i * 16.0f + rng.Range(0, 12), w = rng.Range(3, 9), h = rng.Range(2, 6);
    float y = 545 + rng.Range(0, 40);
    for (float off : {0.0f, 640.0f, -640.0f})
      FillEllipse(c, x + off, y, w, h, [&](float, float py) {
        return Mix(Rgb(40, 56, 50), Rgb(14, 22, 20), Clamp01((py - (y - h)) / (2 * h)));
      });
  }
  return c;
}

}  // namespace

Canvas LevelUpper() {
  return LevelPicture().Crop(0, 0, 640, 320);
}
Canvas LevelLower() {
  return LevelPicture().Crop(0, 320, 640, 320);
}

namespace {

// Level 2's bands repeat every 32 pixels and slide at their own rates, so everything drawn in
// them is periodic in x over 32 pixels and runs horizontally; nothing whose shape depends on x
// crosses a band's edge (neighbouring bands would shear it apart).
constexpr float kBandPeriod = 32.0f;

float Sine32(float x, float k, float phase) {
  return std::sin(2 * kPi * (k * x / kBandPeriod + phase));
}

// Fractal noise repeating every 32 pixels, `cells` cells across them.
float Noise32(float x, float y, int cells, int octaves, uint32_t seed) {
  return Fbm(x * cells / kBandPeriod, y, octaves, cells, seed);
}

Color BandSky(float y) {
  static const std::vector<std::pair<float, Color>> sky = {
      {0, Rgb(16, 12, 50)},      {90, Rgb(34, 22, 80)},     {170, Rgb(70, 34, 108)},
      {228, Rgb(132, 54, 122)},  {262, Rgb(180, 74, 116)},  {290, Rgb(200, 92, 104)},
      {306, Rgb(212, 112, 104)}, {316, Rgb(224, 136, 114)}, {320, Rgb(230, 152, 126)}};
  return Ramp(sky, y);
}

// Cloud fragments, lit from below by the sun under the horizon. Band 0 is overhead and the
// nearest (it slides fastest): its fragments are few, large and dark; toward the horizon they
// grow smaller, paler and more numerous. Each stays inside its band (neighbouring bands slide
// apart) and is measured round the 32-pixel repeat, so it wraps without a seam.
Color SkyFragments(int band, float x, float y, Color sky) {
  const float top = 32.0f * band;
  const float near = 1 - band / 8.0f;
  const int count = 1 + (band >= 3) + (band >= 6);
  for (int i = 0; i < count; ++i) {
    const uint32_t seed = static_cast<uint32_t>(band * 8 + i);
    const float len = (8 + 9 * near) * (0.8f + 0.45f * Hash01(seed, 401));
    const float half = (1.0f + 2.8f * near) * (0.7f + 0.6f * Hash01(seed, 403));
    const float cx = kBandPeriod * Hash01(seed, 405);
    const float room = 32 - 2 * 1.35f * half - 4;
    const float cy = top + 3.5f + 1.35f * half + (room - 3) * Hash01(seed, 407);
    float dx = std::fmod(x - cx + 48.0f, kBandPeriod) - 16;  // -16..16 round the repeat
    // Billows on top, a flatter base; the outline wobbles so the fragments are not pills.
    const float ph = Hash01(seed, 409);
    float bump =
        std::fabs(Sine32(x, 2 + band % 2, ph)) * 0.6f + 0.4f * Noise32(x, seed, 4, 2, seed);
    const float cyx = cy + (0.5f + 1.2f * near) * Sine32(x, 1, ph + 0.3f);  // a wandering line
    float hy = (y - cyx) / (y < cyx ? half * (0.75f + 0.6f * bump) : half * 0.7f);
    float v = (dx / len) * (dx / len) + hy * hy;
    float density = 1 - Smooth(0.55f, 1.0f, v);
    if (density <= 0) continue;
    // Shadowed tops, a glowing underside.
    float t = Clamp01(0.5f + 0.5f * (y - cyx) / half);
    Color shade = Mix(Rgb(54, 28, 84), Mix(sky, Rgb(150, 90, 140), 0.3f), 1 - near);
    Color body = Mix(Rgb(108, 52, 110), Mix(sky, Rgb(220, 140, 150), 0.35f), 1 - near);
    Color rim = Mix(Rgb(250, 170, 130), Rgb(220, 110, 100), near);
    Color col = t < 0.6f ? Mix(shade, body, t / 0.6f) : Mix(body, rim, Smooth(0.6f, 1.0f, t));
    sky = Mix(sky, col, density * (0.65f + 0.35f * near));
  }
  return sky;
}

// The far shore: a low range and a city line standing on the horizon (row 319), one 32-pixel
// stretch of buildings of uneven widths so the repeat does not read as a comb.
struct Building {
  int x0, x1, h;
};
const std::vector<Building>& FarCity() {
  static const std::vector<Building> city = {{0, 3, 4},   {3, 5, 7},   {6, 9, 3},
                                             {9, 12, 8},  {12, 14, 5}, {16, 20, 6},
                                             {20, 22, 9}, {22, 25, 4}, {27, 30, 6}};
  return city;
}
float FarRidge(float x) {
  // Height of the hazy hills behind the city above the horizon row.
  return 3.0f + 1.6f * Sine32(x, 2, 0.15f) + 0.9f * Sine32(x, 3, 0.6f) + 0.5f * Sine32(x, 5, 0.3f);
}
int CityHeight(int x) {
  x = ((x % 32) + 32) % 32;
  for (const Building& b : FarCity())
    if (x >= b.x0 && x < b.x1) return b.h;
  return 0;
}

Color HorizonSky(float x, float y) {
  Color col = BandSky(y);
  // Thin golden streaks glowing just above the shore.
  for (float cy : {293.0f, 299.5f}) {
    float w = 0.6f + 0.5f * Noise32(x, cy, 3, 2, 201);
    float g = std::exp(-((y - cy) * (y - cy)) / (2 * w * w));
    col = Mix(col, Rgb(255, 210, 160), 0.25f * g * Smooth(0.3f, 0.7f, Noise32(x, cy, 2, 3, 203)));
  }
  const int xi = static_cast<int>(x);
  const float up = 319 - y;  // rows above the horizon
  // The hills, barely darker than the glow.
  float ridge = FarRidge(x);
  if (up < ridge + 1) {
    float cover = Clamp01(ridge + 1 - up);
    col = Mix(col, Mix(Rgb(214, 116, 120), col, 0.35f), cover * 0.8f);
  }
  // The city, in haze, with a few lit windows.
  int h = CityHeight(xi);
  if (up < h) {
    Color bld = Mix(Rgb(120, 60, 104), col, 0.38f);
    if (up > h - 1.5f) bld = Mix(bld, Rgb(255, 200, 150), 0.3f);  // roofs catching the sun
    uint32_t yi = static_cast<uint32_t>(y);
    if (yi % 2 == 1 && up > 0.5f && up < h - 1.5f &&
        Hash01(static_cast<uint32_t>(xi), yi, 211) > 0.72f)
      bld = Mix(bld, Rgb(255, 230, 160), 0.8f);
    col = bld;
  }
  return col;
}

Color SeaBase(float y) {
  static const std::vector<std::pair<float, Color>> sea = {
      {320, Rgb(212, 130, 122)}, {352, Rgb(160, 84, 120)}, {410, Rgb(102, 56, 114)},
      {480, Rgb(52, 38, 96)},    {560, Rgb(24, 28, 72)},   {639, Rgb(8, 14, 44)}};
  return Ramp(sea, y);
}

// The still sea under the horizon: the shore's line, the city mirrored and broken up by ripples,
// long faint glints of the glow.
Color HorizonSea(float x, float y) {
  Color col = SeaBase(y);
  const float down = y - 320;  // rows below the horizon
  if (down < 1.5f) return Mix(Rgb(92, 48, 96), col, 0.25f + 0.3f * down);
  // The mirrored city, shifted a little row by row as the ripples break it.
  if (down < 14) {
    float shift = 1.5f * Sine32(y * 3.1f, 1, 0.2f);
    int xi = static_cast<int>(std::floor(x + shift));
    float h = std::max(static_cast<float>(CityHeight(xi)), FarRidge(xi + 0.5f));
    float calm = Smooth(0.35f, 0.6f, Noise32(x, y * 0.9f, 4, 2, 221));
    if ((down - 1.5f) * 1.15f < h) col = Mix(col, Rgb(120, 62, 108), 0.5f * calm);
  }
  // Glints: thin dashes, long and faint near the horizon.
  float line = Noise32(x, y * 0.8f, 3, 3, 223);
  float on = Smooth(0.58f, 0.7f, line) * (static_cast<int>(y) % 3 == 0 ? 1.0f : 0.35f);
  col = Mix(col, Rgb(200, 186, 220), on * (0.2f + 0.15f * Smooth(2, 30, down)));
  return col;
}

// Rolling waves for the moving sea bands: `rows` wave rows per band, each a crest broken into
// lit dashes over a face darkening into the trough. Near bands get fewer, taller, more
// contrasted waves.
Color Waves(int band, float x, float y) {
  static const int kRows[9] = {8, 6, 5, 4, 4, 3, 3, 2, 2};
  const int i = band - 11;  // 0 just below the horizon .. 8 at the bottom
  const float near = i / 8.0f;
  const int rows = kRows[i];
  const float h = kBandPeriod / rows;
  const float top = 32.0f * band;
  const int row = std::min(rows - 1, static_cast<int>((y - top) / h));
  const uint32_t seed = static_cast<uint32_t>(band * 16 + row);
  const float k = near > 0.6f ? 1.0f : 2.0f;
  // Where the crest sits in its row, swaying gently with x; it never reaches the row's edges.
  float offset =
      0.07f * h *
      (0.6f * Sine32(x, k, Hash01(seed, 31)) + 0.4f * Sine32(x, 2 * k + 1, Hash01(seed, 37)));
  float s = (y - top - row * h - offset) / h;  // 0..1 down the row
  s = s - std::floor(s);
  const float crest = 0.35f;
  Color base = SeaBase(y);
  Color trough = Scale(base, 0.93f - 0.45f * near);
  // Faces mirror the sky: the glow far off, the indigo overhead close by.
  Color face = Mix(base, Mix(Rgb(226, 124, 136), Rgb(84, 84, 160), near), 0.06f + 0.36f * near);
  Color col = s < crest ? Mix(trough, base, Smooth(0.05f, crest, s))  // back of the wave
                        : Mix(face, trough, Smooth(crest + 0.05f, 0.9f, s));
  // Crest dashes of uneven lengths (two harmonics beating, a different pair on each row so that
  // neighbouring rows do not repeat alike); the stretches between stay dark.
  static const float kDash[6][2] = {{1, 2}, {1, 3}, {2, 3}, {2, 5}, {3, 4}, {3, 5}};
  const int pick =
      (near > 0.6f ? 0 : (near > 0.25f ? 2 : 3)) + static_cast<int>(Hash(seed, 53) % 3);
  const float* kd = kDash[std::min(pick, 5)];
  float beat =
      0.55f * Sine32(x, kd[0], Hash01(seed, 43)) + 0.45f * Sine32(x, kd[1], Hash01(seed, 47));
  float dash =
      0.3f + 0.7f * Smooth(-0.45f, 0.35f,
                           beat + 0.25f * (Noise32(x, row * 2.3f + band, 6, 2, seed) - 0.5f));
  float thick = (0.7f + 1.1f * near) / h;  // a pixel far away, two near
  float d = (s - crest) / thick;
  float ridge = std::exp(-d * d * 1.5f);
  // Cool, soft highlights: the warm colours belong to shots and explosions.
  Color hl = Mix(Rgb(176, 176, 226), Rgb(130, 146, 214), near);
  col = Mix(col, hl, ridge * dash * (0.2f + 0.35f * near));
  // The dash's own shadow just below it.
  float below = std::exp(-(d - 1.8f) * (d - 1.8f));
  col = Mix(col, Scale(trough, 0.85f), below * dash * 0.5f * near);
  // Sparkles on the brightest near crests.
  if (near > 0.4f && dash > 0.99f && std::fabs(d) < 0.4f &&
      Hash01(static_cast<uint32_t>(x), seed, 41) > 0.6f)
    col = Mix(col, Rgb(255, 246, 220), 0.7f);
  // Ripples on the faces, long and thin.
  float rip = Noise32(x, y * 0.6f, 3, 2, seed + 3);
  return Scale(col, 0.95f + 0.1f * rip);
}

}  // namespace

// Every band is one tile repeated across the screen and sliding at its own rate, so what is
// drawn in it repeats every 32 pixels: cloud fragments in the sky, crests and glints on the sea,
// denser toward the horizon and larger toward the viewer, so that the slide reads as depth.
Canvas BandColumn() {
  Canvas c(32, 640);
  for (int y = 0; y < 640; ++y) {
    const int band = y / 32;
    const float fy = y + 0.5f;
    for (int x = 0; x < 32; ++x) {
      const float fx = x + 0.5f;
      Color col;
      if (band <= 8) {
        col = SkyFragments(band, fx, fy, BandSky(fy));
      } else if (band == 9) {
        col = HorizonSky(fx, fy);
      } else if (band == 10) {
        col = HorizonSea(fx, fy);
      } else {
        col = Waves(band, fx, fy);
      }
      c.Set(x, y, Opaque(col));
    }
  }
  return c;
}

Canvas Tile0() {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float n = Fbm(x * 0.25f, y * 0.05f, 2, 8, 141);
      Color col = Scale(Rgb(80, 88, 104), 0.85f + 0.3f * n);
      if (x == 0 || y == 0) col = Rgb(140, 150, 168);
      if (x == 31 || y == 31) col = Rgb(36, 40, 50);
      c.Set(x, y, Opaque(col));
    }
  for (Vec r : {Vec{4, 4}, Vec{27, 4}, Vec{4, 27}, Vec{27, 27}}) {
    FillEllipse(c, r.x + 0.5f, r.y + 0.5f, 1.8f, 1.8f, [](float, float y) {
      return Mix(Rgb(200, 205, 220), Rgb(60, 64, 76), Clamp01((y - 2) / 28));
    });
  }
  return c;
}

Canvas RadarPanel() {
  Canvas c(640, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 640; ++x) {
      float n = Fbm(x * 0.02f, y * 0.9f, 3, 0, 151);
      Color col = Mix(Rgb(96, 104, 122), Rgb(40, 44, 56), y / 31.0f);
      col = Scale(col, 0.9f + 0.2f * n);
      if (y == 0) col = Rgb(170, 178, 196);
      if (y == 1) col = Rgb(128, 136, 154);
      if (y == 31) col = Rgb(22, 24, 32);
      c.Set(x, y, Opaque(col));
    }
  auto recess = [&](int x0, int y0, int x1, int y1, Color inside) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Color col = inside;
        if (y == y0 || x == x0)
          col = Rgb(18, 20, 28);
        else if (y == y1 - 1 || x == x1 - 1)
          col = Rgb(150, 158, 176);
        else
          col = Scale(inside, 1.0f + 0.25f * (1 - (y - y0) / static_cast<float>(y1 - y0)));
        c.Set(x, y, Opaque(col));
      }
  };
  // Score display: six digits at x 18..101, rows 9..22 of the panel.
  recess(13, 5, 107, 28, Rgb(10, 16, 30));
  // Vents between the score and the radar.
  for (int i = 0; i < 3; ++i) recess(109 + i * 3, 8, 111 + i * 3, 24, Rgb(20, 22, 30));
  // Radar window x 120..519, framed just outside.
  for (int y = 0; y < 32; ++y)
    for (int x = 116; x < 524; ++x) {
      Color col;
      if (x < 120 || x >= 520) {
        col = (x == 116 || x == 523)
                  ? Rgb(30, 32, 42)
                  : ((x == 117 || x == 522) ? Rgb(160, 168, 186) : Rgb(100, 108, 124));
      } else {
        col = Rgb(6, 22, 20);
        if (y % 2) col = Rgb(8, 28, 25);
        if ((x - 120) % 40 == 0 || y == 16) col = Rgb(14, 50, 42);
        // Brackets marking the part of the world in view (x 300..340).
        if ((x == 300 || x == 340) && (y < 5 || y > 26)) col = Rgb(60, 160, 120);
        if ((y == 0 || y == 31) && ((x >= 300 && x < 305) || (x > 335 && x <= 340)))
          col = Rgb(60, 160, 120);
      }
      c.Set(x, y, col);
    }
  // Lives: the ship's picture, then the count's display at x 608.
  Canvas ship = ShipAt(0.6f);
  for (int y = 0; y < ship.H(); ++y)
    for (int x = 0; x < ship.W(); ++x) {
      Color p = ship.Get(x, y);
      if (p.a > 0) c.Blend(552 + x, 6 + y, p, 1);
    }
  FillCapsule(c, {590, 13}, {597, 20}, 0.8f, Rgb(200, 205, 220));
  FillCapsule(c, {597, 13}, {590, 20}, 0.8f, Rgb(200, 205, 220));
  recess(603, 5, 627, 28, Rgb(10, 16, 30));
  // Screws.
  for (float x : {5.0f, 540.0f, 634.0f})
    for (float y : {6.0f, 25.0f})
      FillEllipse(c, x, y, 2, 2, [](float, float py) {
        return Mix(Rgb(210, 214, 226), Rgb(50, 54, 66), Clamp01((py - 4) / 23));
      });
  return c;
}

Canvas RadarNoise() {
  Canvas c(640, 100);
  for (int y = 0; y < 100; ++y) {
    float rowGain = 0.6f + 0.4f * Hash01(static_cast<uint32_t>(y), 161);
    bool streak = Hash01(static_cast<uint32_t>(y), 163) > 0.85f;
    for (int x = 0; x < 640; ++x) {
      float h = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 167);
      float v = h * h * rowGain;
      if (streak) v = 0.5f + 0.5f * v;
      if (y % 2) v *= 0.7f;
      Color col = Mix(Rgb(4, 16, 14), Rgb(170, 255, 210), v);
      c.Set(x, y, col);
    }
  }
  return c;
}

// --- Full-screen pictures ----------------------------------------------------------------

namespace {

void Space(Canvas& c, uint32_t seed, Color hue1, Color hue2) {
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      float n = Fbm(x / 160.0f, y / 160.0f, 5, 0, seed);
      float m = Fbm(x / 90.0f + 7, y / 90.0f, 4, 0, seed + 5);
      Color col = Mix(Rgb(4, 4, 16), Rgb(16, 12, 40), y / 480.0f);
      col = Mix(col, hue1, Smooth(0.45f, 0.85f, n) * 0.6f);
      col = Mix(col, hue2, Smooth(0.55f, 0.9f, m) * 0.45f);
      float h = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 9);
      if (h > 0.998f)
        col = Rgb(255, 255, 255);
      else if (h > 0.994f)
        col = Mix(col, Rgb(190, 200, 255), 0.6f);
      c.Set(x, y, Opaque(col));
    }
  Rng rng(seed);
  for (int i = 0; i < 14; ++i) {
    float x = rng.Range(0, 640), y = rng.Range(0, 480);
    Glow(c, x, y, rng.Range(3, 6), Rgb(200, 220, 255), 0.7f);
  }
}

// A planet's rim across the bottom, with city lights on its night side.
void Planet(Canvas& c, float top) {
  const float cx = 320, r = 900, cy = top + r;
  for (int y = static_cast<int>(top) - 30; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      float d = std::hypot(x - cx, y - cy);
      float outside = d - r;
      if (outside > 0) {
        float g = std::exp(-outside / 14.0f);
        c.Blend(x, y, Rgb(90, 200, 255), 0.8f * g);
        continue;
      }
      float depth = -outside;
      float n = Fbm(x / 60.0f, y / 20.0f, 4, 0, 301);
      Color col = Mix(Rgb(30, 70, 110), Rgb(8, 16, 34), Smooth(0, 90, depth));
      col = Mix(col, Rgb(12, 30, 40), Smooth(0.5f, 0.7f, n) * 0.6f);
      if (depth < 3) col = Mix(Rgb(170, 240, 255), col, depth / 3);
      float h = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 303);
      if (depth > 25 && n > 0.55f && h > 0.985f) col = Rgb(255, 210, 120);
      c.Set(x, y, Opaque(col));
    }
}

// A darker, calm panel with a bevelled rim, for text drawn over a picture.
void Panel(Canvas& c, int x0, int y0, int x1, int y1, float darkness) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Color p = c.Get(x, y);
      Color col = Mix(p, Mix(Rgb(6, 10, 30), Rgb(10, 6, 24), (y - y0) / float(y1 - y0)), darkness);
      if (y == y0 || x == x0)
        col = Rgb(120, 150, 210);
      else if (y == y1 - 1 || x == x1 - 1)
        col = Rgb(40, 50, 90);
      else if (y == y0 + 1 || x == x0 + 1)
        col = Rgb(60, 80, 140);
      c.Set(x, y, Opaque(col));
    }
}

Color Chrome(float t) {
  // Bright sky above a horizon line, dark below, as polished metal reflects.
  if (t < 0.5f) return Mix(Rgb(255, 255, 255), Rgb(120, 190, 255), t / 0.5f);
  if (t < 0.56f) return Mix(Rgb(20, 40, 110), Rgb(255, 170, 80), (t - 0.5f) / 0.06f);
  return Mix(Rgb(255, 170, 80), Rgb(255, 240, 190), (t - 0.56f) / 0.44f);
}

// The titles lean as DejaVu's own oblique does (about 11 degrees).
constexpr float kOblique = 0.2f;

Color Gold(float t) {
  return Mix(Rgb(255, 250, 200), Rgb(255, 150, 30), t);
}
void Centered(Canvas& c, Font& f, const std::string& s, int size, int y,
              const std::function<Color(float)>& fill, Color edge, float outline,
              float stretch = 1.0f, Color glow = {0, 0, 0, 0}, float glowR = 0, float slant = 0) {
  Mask m = f.Line(s, size, stretch, 0, static_cast<int>(outline + glowR) + 2, 0, slant);
  // Centre on the ink, not on the advance.
  int l = m.w, r = 0;
  for (int j = 0; j < m.h; ++j)
    for (int i = 0; i < m.w; ++i)
      if (m.At(i, j) > 0.05f) {
        l = std::min(l, i);
        r = std::max(r, i);
      }
  int x = 320 - (l + r) / 2;
  DrawTextMask(c, m, x, y - m.baseline, fill, edge, outline, glow, glowR);
}

// A line in one of the game's own fonts, centred across the picture.
void GameLine(Canvas& c, const std::string& fonts, int font, const std::string& s, int y) {
  DrawGameText(c, fonts, font, s, (640 - GameTextWidth(font, s)) / 2, y);
}

}  // namespace

Canvas TitlePicture(const std::string& fonts) {
  Canvas c(640, 480);
  Space(c, 401, Rgb(120, 40, 150), Rgb(30, 90, 160));
  Planet(c, 372);
  // The ship streaking across the planet's rim, with its trail.
  for (int x = 300; x < 500; ++x) {
    float t = (x - 300) / 200.0f;
    for (int dy = -2; dy <= 2; ++dy)
      c.Blend(x, 405 + dy, Mix(Rgb(255, 90, 40), Rgb(255, 220, 150), t),
              static_cast<float>(t * t * (1 - std::abs(dy) / 3.0)));
  }
  Canvas ship = ShipAt(2.0f);
  c.Draw(ship, 488, 372);
  // Two fighters chasing it.
  Canvas fighter = Fighter();
  c.Draw(fighter, 380, 420);
  c.Draw(fighter, 330, 402);
  // The menu sits over rows 144..336: keep that part calm.
  for (int y = 136; y < 344; ++y)
    for (int x = 16; x < 624; ++x) {
      float e = std::min(
          {Smooth(16, 60, static_cast<float>(x)), Smooth(624, 580, static_cast<float>(x)),
           Smooth(136, 150, static_cast<float>(y)), Smooth(344, 330, static_cast<float>(y))});
      Color p = c.Get(x, y);
      c.Set(x, y, Opaque(Mix(p, Rgb(4, 6, 20), 0.6f * e)));
    }
  Font bold(fonts + "/DejaVuSans-Bold.ttf");
  Centered(c, bold, "VORTANE", 96, 116, Chrome, Rgb(16, 20, 60), 3.0f, 1.12f, Rgb(80, 160, 255), 7,
           kOblique);
  GameLine(c, fonts, 0, "defend the cities", 456);
  return c;
}

Canvas CreditsPicture(const std::string& fonts) {
  Canvas c(640, 480);
  Space(c, 501, Rgb(40, 60, 160), Rgb(140, 40, 110));
  Planet(c, 420);
  Panel(c, 60, 120, 580, 400, 0.7f);
  Font sansBold(fonts + "/DejaVuSans-Bold.ttf");
  Centered(c, sansBold, "VORTANE", 64, 92, Chrome, Rgb(16, 20, 60), 2.5f, 1.1f, Rgb(80, 160, 255),
           5, kOblique);
  // The rest in the game's own lettering, as its messages and table are.
  GameLine(c, fonts, 1, "Credits", 138);
  GameLine(c, fonts, 0, "A free re-implementation", 182);
  GameLine(c, fonts, 0, "Pictures, fonts, sounds and music", 214);
  GameLine(c, fonts, 0, "were all generated by its own program", 232);
  GameLine(c, fonts, 1, "Made with", 268);
  GameLine(c, fonts, 0, "SDL2, FreeType and the DejaVu fonts", 312);
  GameLine(c, fonts, 0, "Free software, for everyone to play", 362);
  return c;
}

Canvas HighScorePicture(const std::string& fonts) {
  Canvas c(640, 480);
  Space(c, 601, Rgb(90, 30, 120), Rgb(20, 70, 140));
  // The glow of the city's lights on the haze above it.
  for (int y = 300; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      float g = Smooth(300, 480, static_cast<float>(y));
      c.Set(x, y,
            Opaque(Mix(c.Get(x, y), Mix(Rgb(120, 40, 110), Rgb(255, 120, 70), g * g), 0.55f * g)));
    }
  // A city skyline at night along the bottom.
  Rng rng(603);
  for (int x = 0; x < 640;) {
    int w = 10 + rng.Int(26);
    int h = 30 + rng.Int(100);
    int top = 480 - h;
    for (int y = top; y < 480; ++y)
      for (int i = x; i < std::min(640, x + w); ++i) {
        Color col = Mix(Rgb(30, 30, 62), Rgb(12, 12, 28), (i - x) / static_cast<float>(w));
        if ((i - x) % 4 == 2 && (y - top) % 5 == 3 &&
            Hash01(static_cast<uint32_t>(i), static_cast<uint32_t>(y), 605) > 0.55f)
          col = Hash01(static_cast<uint32_t>(i), static_cast<uint32_t>(y), 607) > 0.3f
                    ? Rgb(255, 210, 120)
                    : Rgb(150, 220, 255);
        c.Set(i, y, col);
      }
    if (h > 100) Glow(c, x + w / 2.0f, static_cast<float>(top) - 2, 4, Rgb(255, 60, 60), 0.9f);
    x += w + rng.Int(3);
  }
  // The table (x 61..565, y 125..310) and the congratulation lines (y 110..204) go on a calm
  // panel.
  Panel(c, 40, 100, 600, 324, 0.88f);
  Font bold(fonts + "/DejaVuSans-Bold.ttf");
  Centered(c, bold, "HIGH SCORES", 44, 68, Gold, Rgb(50, 20, 8), 2.5f, 1.1f, Rgb(255, 140, 40), 5,
           kOblique);
  return c;
}

}  // namespace art
