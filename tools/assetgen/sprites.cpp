// Sprites: the ship, the enemies, the cities, explosions and debris.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace art {

namespace {

// Paints the sprites in code, with no image input: a sprite function makes a fresh Canvas, draws
// shapes on it from back to front and returns it by value. Later shapes cover earlier ones, so the
// order of the calls is part of each picture. Coordinates are canvas pixels with y growing
// downward, and the shading functions made by VGrad, Solid and Metal are handed to the fill calls
// to colour each point. A parameter k or stage picks the animation frame or damage level and often
// indexes fixed tables without a check, so it must stay within their length. Noise, hashes and
// random generators use fixed seeds, so the same arguments give the same picture and details stay
// related between frames.
constexpr float kPi = 3.14159265f;

// Vertical gradient between two colours over [y0, y1].
std::function<Color(float, float)> VGrad(Color top, Color bottom, float y0, float y1) {
  // The capture is by value because the returned function outlives the arguments. Points above y0
  // get the top colour and points below y1 the bottom one; y0 and y1 must differ, as their
  // difference is the divisor.
  return [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); };
}
std::function<Color(float, float)> Solid(Color c) {
  return [=](float, float) { return c; };
}

// Metal shading: bright band a third of the way down, darker below.
std::function<Color(float, float)> Metal(Color base, float y0, float y1) {
  // The brightness factor k falls from 1.36 at y0 to 1.0 at 30% of the height, then to 0.4 at y1.
  // The two branches meet at 1.0, so there is no visible step.
  return [=](float, float y) {
    float t = Clamp01((y - y0) / (y1 - y0));
    float k = t < 0.3f ? 1.0f + 0.45f * (1 - t / 0.3f) * 0.8f : 1.0f - 0.6f * (t - 0.3f) / 0.7f;
    Color c = Scale(base, k);
    // Adds up to 25% white at the very top, fading out at the same 30% mark where the highlight
    // ends.
    if (t < 0.3f) c = Mix(c, Rgb(255, 255, 255), 0.25f * (1 - t / 0.3f));
    // The factor can exceed 1 and push a channel over range, hence the clamp. Alpha is fixed at 1,
    // so the alpha of the base colour has no effect.
    return Color{Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
  };
}

// Takes the points by value, so the caller's list is left alone. The scale is applied before the
// offset, which means the offset is in final pixels.
std::vector<Vec> Scaled(std::vector<Vec> p, float s, float ox = 0, float oy = 0) {
  for (Vec& v : p) v = {v.x * s + ox, v.y * s + oy};
  return p;
}

// A ring segment (arc) between angles a0..a1 (radians, 0 = right, clockwise as y grows).
void FillArc(Canvas& c, float cx, float cy, float r, float width, float a0, float a1, Color col) {
  // The stroke is centred on r and reaches width / 2 to either side; the box is padded by the full
  // width and a little more so that rounding to whole pixels cuts nothing off.
  int x0 = static_cast<int>(cx - r - width - 1), x1 = static_cast<int>(cx + r + width + 2);
  int y0 = static_cast<int>(cy - r - width - 1), y1 = static_cast<int>(cy + r + width + 2);
  c.Fill(
      x0, y0, x1, y1,
      [&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float d = std::sqrt(dx * dx + dy * dy);
        if (std::fabs(d - r) > width / 2) return false;
        // atan2 returns angles from -pi to pi, so a0 and a1 must lie in that range with a0 <= a1.
        // An arc that crosses the left side, where the angle jumps from pi to -pi, needs two
        // calls. The upper half is -pi to 0.
        float a = std::atan2(dy, dx);
        return a >= a0 && a <= a1;
      },
      Solid(col));
}

// A one-pixel dark rim around everything drawn, so a sprite reads against light and dark
// backgrounds alike.
void Outline(Canvas& c, Color rim) {
  // Neighbours are read from a copy taken before any rim is drawn. Reading the canvas being
  // written would make rim pixels count as sprite and let the rim spread across the picture.
  Canvas src = c;
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      // Alpha above one half counts as sprite. Fainter pixels, such as the soft end of a glow, can
      // be replaced by the rim, so anything that should stay soft has to be drawn after this call.
      if (src.Get(x, y).a > 0.5f) continue;
      bool next = false;
      // Just the four straight neighbours are tested, so a pixel that touches the sprite at a
      // corner alone gets no rim.
      for (Vec d : {Vec{1, 0}, Vec{-1, 0}, Vec{0, 1}, Vec{0, -1}}) {
        int nx = x + static_cast<int>(d.x), ny = y + static_cast<int>(d.y);
        if (nx >= 0 && ny >= 0 && nx < c.W() && ny < c.H() && src.Get(nx, ny).a > 0.5f) next = true;
      }
      if (next) c.Set(x, y, rim);
    }
}

}  // namespace

Color FireColor(float t) {
  static const Color stops[] = {Rgb(40, 8, 6),     Rgb(150, 24, 8),   Rgb(230, 70, 12),
                                Rgb(255, 150, 30), Rgb(255, 225, 90), Rgb(255, 255, 235)};
  // Six stops make five intervals. For t = 0.5 the scaled value is 2.5, which gives interval 2 and
  // a half-way mix of stops 2 and 3.
  t = Clamp01(t) * 5;
  // The limit of 4 matters at t = 1: the scaled value is 5, and without it stops[i + 1] would read
  // past the table. With it the fraction becomes 1 and the result is the last stop.
  int i = std::min(4, static_cast<int>(t));
  return Mix(stops[i], stops[i + 1], t - i);
}

// The ship, drawn at any scale (the title picture shows it large). Its colour is gold: brighter
// and more saturated than any enemy and lighter than every band of sky, sea and ground it flies
// over, inside a full dark rim; the engine burns white-hot behind it.
Canvas ShipAt(float s) {
  int w = static_cast<int>(48 * s), h = static_cast<int>(32 * s);
  Canvas c(w, h);
  auto P = [&](std::vector<Vec> p) { return Scaled(std::move(p), s); };
  const Color goldTop = Rgb(255, 248, 176), gold = Rgb(255, 232, 64), goldLow = Rgb(255, 200, 30);
  auto goldGrad = [&](float y0, float y1) {
    return [=](float, float y) {
      float t = Clamp01((y - y0) / (y1 - y0));
      return t < 0.35f ? Mix(goldTop, gold, t / 0.35f) : Mix(gold, goldLow, (t - 0.35f) / 0.65f);
    };
  };
  // Tail fin.
  FillPolygon(c, P({{4, 13}, {15, 11.5f}, {11, 2.5f}, {4, 2.5f}}), goldGrad(2.5f * s, 13 * s));
  // Lower wing, behind the hull.
  FillPolygon(c, P({{10, 19}, {33, 19}, {23, 29}, {13, 29.5f}, {7, 27.5f}}),
              goldGrad(19 * s, 29.5f * s));
  // Hull.
  FillPolygon(c,
              P({{3, 11},
                 {20, 8.5f},
                 {34, 8.5f},
                 {43, 12},
                 {47.5f, 16.5f},
                 {43, 20},
                 {28, 22.5f},
                 {3, 22}}),
              goldGrad(8.5f * s, 22.5f * s));
  // The identity stripe along the hull and the wing's edge.
  FillPolygon(c, P({{6, 16}, {40, 16}, {46, 16.8f}, {40, 17.6f}, {6, 17.6f}}),
              Solid(Rgb(255, 120, 36)));
  FillPolygon(c, P({{9, 26.5f}, {25, 26.5f}, {23, 29}, {13, 29.5f}, {7, 27.5f}}),
              Solid(Rgb(255, 184, 64)));
  // Canopy.
  FillEllipse(c, 31 * s, 11.8f * s, 6.5f * s, 2.9f * s,
              VGrad(Rgb(230, 254, 255), Rgb(110, 210, 255), 8.9f * s, 14.7f * s));
  FillEllipse(c, 30 * s, 10.8f * s, 2.8f * s, 0.9f * s, Solid(Rgb(255, 255, 255)));
  Outline(c, Rgb(62, 34, 8));
  // The engine's glow over the rim at the tail, and its white-hot core.
  Glow(c, 3 * s, 16.8f * s, 6 * s, Rgb(255, 170, 60), 1.0f);
  FillCapsule(c, {1.2f * s, 16.8f * s}, {5 * s, 16.8f * s}, 1.5f * s, Rgb(255, 250, 215));
  return c;
}

Canvas Ship() {
  return ShipAt(1.0f);
}

Canvas Shot() {
  Canvas c(50, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 50; ++x) {
      float t = x / 49.0f;  // 0 tail .. 1 head
      // The two middle rows form the bright core and the two outer rows a softer sheath, with
      // separate colours and alpha.
      float core = (y == 1 || y == 2) ? 1.0f : 0.0f;
      float taper = Smooth(0.0f, 0.5f, t);
      Color col = core > 0 ? Mix(Rgb(255, 120, 40), Rgb(255, 255, 220), Smooth(0.3f, 1.0f, t))
                           : Mix(Rgb(200, 40, 20), Rgb(255, 160, 60), t);
      // The core runs from 0.55 alpha at the tail to full strength by the middle. The sheath
      // starts past t = 0.45, which is column 23, so the shot is two pixels thick behind and four
      // in front.
      float a = core > 0 ? (0.55f + 0.45f * taper) : (t > 0.45f ? 0.9f * taper : 0.0f);
      // Cuts the last two columns of the sheath so that the head ends in a point two pixels high.
      if (x >= 48 && core == 0) a = 0;
      c.Set(x, y, WithAlpha(col, a));
    }
  return c;
}

// Bright chartreuse and white with a dark rim: a hue that lies between every sky's purples and
// the ground's greens, light enough to stand out from the brightest band, and the rim holds it
// against the pale horizon.
Canvas Fighter() {
  Canvas c(56, 32);
  Glow(c, 4, 16, 7, Rgb(210, 255, 120), 0.9f);
  FillCapsule(c, {1, 16}, {6, 16}, 1.5f, Rgb(250, 255, 225));
  // Wings, swept back.
  FillPolygon(c, {{18, 12}, {33, 12}, {15, 1.5f}, {8, 1.5f}},
              VGrad(Rgb(245, 255, 200), Rgb(215, 252, 130), 1.5f, 12));
  FillPolygon(c, {{18, 20}, {33, 20}, {15, 30.5f}, {8, 30.5f}},
              VGrad(Rgb(232, 255, 175), Rgb(196, 245, 110), 20, 30.5f));
  FillPolygon(c, {{9, 1.5f}, {15, 1.5f}, {17, 3.5f}, {10, 3.5f}}, Solid(Rgb(255, 200, 60)));
  FillPolygon(c, {{9, 30.5f}, {15, 30.5f}, {17, 28.5f}, {10, 28.5f}}, Solid(Rgb(240, 180, 50)));
  // Hull.
  FillPolygon(
      c, {{4, 13.5f}, {18, 10.5f}, {38, 11.5f}, {55, 16}, {38, 20.5f}, {18, 21.5f}, {4, 18.5f}},
      [](float, float y) {
        // A rounded hull: a white sheen along the top, shading to olive underneath.
        float t = Clamp01((y - 10.5f) / 11);
        return t < 0.35f ? Mix(Rgb(255, 255, 250), Rgb(232, 252, 175), t / 0.35f)
                         : Mix(Rgb(232, 252, 175), Rgb(196, 230, 112), (t - 0.35f) / 0.65f);
      });
  FillPolygon(c, {{10, 15.5f}, {40, 15.5f}, {50, 16.2f}, {40, 17}, {10, 17}},
              Solid(Rgb(150, 190, 60)));
  // Eye.
  FillEllipse(c, 41, 14.3f, 5, 1.9f, VGrad(Rgb(255, 250, 170), Rgb(230, 60, 40), 12.4f, 16.2f));
  Outline(c, Rgb(26, 30, 8));
  return c;
}

// A turbulent ball of fire and smoke: heat 1 is white hot, smoke 1 all grey; `holes` thins the
// outer parts into ragged wisps as it fades.
void Fireball(Canvas& c, float cx, float cy, float rx, float ry, float heat, float smoke,
              float holes, uint32_t seed) {
  int x0 = static_cast<int>(cx - rx * 1.3f), x1 = static_cast<int>(cx + rx * 1.3f) + 1;
  int y0 = static_cast<int>(cy - ry * 1.3f), y1 = static_cast<int>(cy + ry * 1.3f) + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      float d = std::sqrt(dx * dx + dy * dy);
      float n = Fbm(x * 0.11f, y * 0.11f, 3, 0, seed);
      float edge = 0.85f + (n - 0.5f) * 0.7f;
      float cover = Clamp01((edge - d) * 6.0f);
      if (cover <= 0) continue;
      float inner = Clamp01(1 - d / edge);
      float t = heat * (0.35f + 0.75f * std::pow(inner, 0.6f)) + (n - 0.5f) * 0.35f;
      Color fire = FireColor(t);
      float sm = Clamp01(smoke * (1.2f - inner * 0.6f) + (0.5f - n) * 0.3f);
      Color grey = Mix(Rgb(70, 62, 60), Rgb(130, 122, 118), n);
      Color col = Mix(fire, grey, sm * (1 - Clamp01(t - 0.6f)));
      // As it fades it breaks into ragged wisps (noise, not a regular screen), thinnest outside.
      if (holes > 0 && Fbm(x * 0.23f, y * 0.23f, 2, 0, seed + 5) < holes * (0.15f + 1.1f * d))
        continue;
      c.Blend(x, y, col, cover);
    }
}

Canvas SmallExplosion(int k) {
  // The four tables are read in step, one column per frame, so k must be 0 to 7. The ball grows
  // quickly and then nearly stops while it cools, fills with smoke and finally breaks into holes.
  static const float radius[] = {11, 15, 20, 24, 27, 29, 30, 30};
  static const float heat[] = {1.0f, 1.0f, 0.92f, 0.78f, 0.6f, 0.42f, 0.28f, 0.16f};
  static const float smoke[] = {0, 0, 0.08f, 0.22f, 0.42f, 0.62f, 0.8f, 0.92f};
  static const float holes[] = {0, 0, 0, 0, 0.04f, 0.18f, 0.38f, 0.62f};
  Canvas c(64, 64);
  float r = radius[k];
  Fireball(c, 32, 32, r, r, heat[k], smoke[k], holes[k], 77);
  if (k < 4) Glow(c, 32, 32, r * 1.2f, Rgb(255, 200, 90), 0.5f - k * 0.1f);
  // Sparks flung outward in the early frames.
  if (k >= 1 && k <= 5) {
    // Restarting the generator with the same seed in each frame gives every spark the same angle
    // and speed factor again. They seem to fly outward just because r grows between frames; an
    // extra draw inside the loop would reshuffle them.
    Rng rng(9);
    for (int i = 0; i < 10; ++i) {
      float a = rng.Range(0, 2 * kPi), sp = rng.Range(0.8f, 1.25f);
      // Caps the distance at 30 so the spark tips stay inside the 64 pixel canvas, whose centre is
      // at 32.
      float d = std::min(30.0f, r * sp + 3);
      Vec p{32 + std::cos(a) * d, 32 + std::sin(a) * d};
      Vec q{32 + std::cos(a) * (d - 3), 32 + std::sin(a) * (d - 3)};
      FillCapsule(c, q, p, 0.7f, FireColor(0.9f - k * 0.08f));
    }
  }
  return c;
}

Canvas Blip(int k) {
  // One colour per kind, so k must be 0 to 3. The middle 2 by 2 pixels are lightened and the
  // border is darkened, which keeps a four-pixel dot readable.
  static const Color col[] = {Rgb(235, 250, 255), Rgb(255, 60, 50), Rgb(255, 190, 40),
                              Rgb(80, 255, 110)};
  Canvas c(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      bool centre = (x == 1 || x == 2) && (y == 1 || y == 2);
      c.Set(x, y, centre ? Mix(col[k], Rgb(255, 255, 255), 0.4f) : Scale(col[k], 0.75f));
    }
  return c;
}

// A small hunter, not a saucer: a red-orange hornet of a body with a glowing eye, swept fins
// above and below and a stinger behind, inside a dark rim; its rotor flickers over four frames.
Canvas Drone(int k) {
  Canvas c(36, 20);
  const Color hot = Rgb(236, 104, 72), deep = Rgb(136, 44, 44);
  // Fins, swept back.
  FillPolygon(c, {{14, 8}, {22, 8}, {10, 1.5f}, {6, 1.5f}}, VGrad(Rgb(255, 170, 90), hot, 1.5f, 8));
  FillPolygon(c, {{14, 12}, {22, 12}, {10, 18.5f}, {6, 18.5f}}, VGrad(hot, deep, 12, 18.5f));
  // Stinger and body.
  FillPolygon(c, {{2, 10}, {12, 7.5f}, {12, 12.5f}}, VGrad(Rgb(255, 140, 60), deep, 7.5f, 12.5f));
  FillEllipse(c, 20, 10, 10, 5.2f, [&](float, float y) {
    float t = Clamp01((y - 4.8f) / 10.4f);
    return t < 0.3f ? Mix(Rgb(255, 210, 150), hot, t / 0.3f) : Mix(hot, deep, (t - 0.3f) / 0.7f);
  });
  // Armour bands.
  for (float x : {15.0f, 19.0f}) FillRect(c, x, 5.5f, x + 1.2f, 14.5f, Rgb(110, 20, 24));
  Outline(c, Rgb(40, 8, 10));
  // The eye, and the rotor's blur on the back, turning frame by frame.
  Glow(c, 27, 9.5f, 4, Rgb(255, 240, 120), 0.9f);
  FillEllipse(c, 27, 9.5f, 2.2f, 1.8f, Solid(Rgb(255, 255, 210)));
  const float phase = k * kPi / 4;
  for (int i = 0; i < 2; ++i) {
    float a = phase + i * kPi / 2;
    float dx = std::cos(a) * 5.5f, dy = std::sin(a) * 1.3f;
    FillCapsule(c, {18 - dx, 3.2f - dy}, {18 + dx, 3.2f + dy}, 0.6f, Rgb(255, 230, 200, 0.85f));
  }
  return c;
}

Canvas Bullet(int k) {
  Canvas c(12, 12);
  // Gives 1, 0.5, 0, 0.5 for frames 0 to 3, so the core radius swings between 3.2 and 2.6 and
  // back.
  float pulse = 0.5f + 0.5f * std::cos(k * kPi / 2);
  Glow(c, 6, 6, 6, Rgb(255, 60, 200), 0.9f);
  for (int j = 0; j < 4; ++j) {
    // Four arms at right angles turn by 22.5 degrees per frame. After four frames they have moved
    // one arm's spacing, 90 degrees, which closes the loop.
    float a = k * kPi / 8 + j * kPi / 2;
    FillCapsule(c, {6, 6}, {6 + std::cos(a) * 5.2f, 6 + std::sin(a) * 5.2f}, 0.75f,
                Rgb(255, 150, 230));
  }
  FillEllipse(c, 6, 6, 2.6f + pulse * 0.6f, 2.6f + pulse * 0.6f, [](float x, float y) {
    float d = std::hypot(x - 6, y - 6);
    return Mix(Rgb(255, 255, 255), Rgb(255, 110, 220), Clamp01(d / 3));
  });
  return c;
}

Canvas City(int stage) {
  // Stage 0 is intact and stage 3 destroyed; the stage indexes several four-entry tables below.
  // Most random choices are hashes of an object's index alone, so damage builds up on the same
  // objects from one stage to the next.
  Canvas c(134, 80);
  struct Tower {
    float x, w, h;
    int style;  // 0 flat, 1 slanted, 2 spire
  };
  // The list leaves the columns from 49 to 88 free for the dome, which is centred on 68 with a
  // half width of 20.
  static const Tower towers[] = {{3, 13, 30, 0},   {15, 11, 44, 1}, {25, 15, 58, 2},
                                 {39, 10, 40, 0},  {88, 12, 46, 0}, {99, 16, 64, 2},
                                 {114, 10, 38, 1}, {123, 9, 26, 0}};
  const float base = 72;
  static const float lit[] = {0.62f, 0.38f, 0.16f, 0.04f};
  // Used for the rubble and then the stage 3 ground fires. Both take from one sequence, so
  // changing the number of draws for the rubble also moves those fires.
  Rng rng(40 + stage);
  // Smoke behind, from the fires.
  if (stage >= 2)
    for (int i = 0; i < 5 + stage * 2; ++i) {
      // Each puff has generators of its own, seeded from its index, so it keeps its column between
      // stages 2 and 3 and takes nothing from the shared sequence. The height range shrinks as the
      // stage rises.
      float x = Rng(i * 7 + 1).Range(10, 124), y = Rng(i * 13 + 5).Range(8, 40 - stage * 4);
      FillEllipse(c, x, y, 6 + i % 3 * 2, 5 + i % 2 * 2, [&](float px, float py) {
        float n = Fbm(px * 0.2f, py * 0.2f, 2, 0, 5);
        return Rgb(50 + static_cast<int>(n * 40), 48 + static_cast<int>(n * 36), 52, 0.85f);
      });
    }
  std::vector<Vec> fires;
  for (size_t t = 0; t < sizeof(towers) / sizeof(towers[0]); ++t) {
    const Tower& tw = towers[t];
    float broken = 0;
    if (stage > 0) {
      // The hash ignores the stage, so a tower keeps its rank in the damage from stage to stage.
      float r = Hash01(static_cast<uint32_t>(t), 3);
      static const float lo[] = {0, 0.1f, 0.4f, 0.72f}, hi[] = {0, 0.55f, 0.8f, 0.95f};
      // The lost share of the height rises with the stage for any given r. With r = 0.5 it is
      // 0.325, 0.6 and 0.835 for stages 1 to 3. In stage 1, towers with r below 0.45 escape
      // unharmed.
      broken = (stage == 1 && r < 0.45f) ? 0 : lo[stage] + (hi[stage] - lo[stage]) * r;
    }
    float top = base - tw.h * (1 - broken);
    std::vector<Vec> poly;
    // The outline starts at the bottom left, follows the roof from left to right and closes at the
    // bottom right. A roof branch must add its points in that order or the polygon will cross
    // itself.
    poly.push_back({tw.x, base});
    if (broken > 0) {
      // A jagged break.
      int teeth = 4;
      // Five points across the width, each between 1 above and 5 below the break, replace whatever
      // roof style the tower had.
      for (int i = 0; i <= teeth; ++i) {
        float x = tw.x + tw.w * i / teeth;
        float y = top + Hash01(static_cast<uint32_t>(t), static_cast<uint32_t>(i), 9) * 6 - 1;
        poly.push_back({x, y});
      }
      fires.push_back({tw.x + tw.w / 2, top + 2});
    } else if (tw.style == 1) {
      poly.push_back({tw.x, top + 5});
      poly.push_back({tw.x + tw.w, top});
    } else if (tw.style == 2) {
      poly.push_back({tw.x, top + 8});
      poly.push_back({tw.x + tw.w * 0.3f, top + 3});
      poly.push_back({tw.x + tw.w * 0.5f, top - 7});
      poly.push_back({tw.x + tw.w * 0.7f, top + 3});
      poly.push_back({tw.x + tw.w, top + 8});
    } else {
      poly.push_back({tw.x, top});
      poly.push_back({tw.x + tw.w, top});
    }
    poly.push_back({tw.x + tw.w, base});
    Color body =
        stage == 0 ? Rgb(92, 104, 140) : Mix(Rgb(92, 104, 140), Rgb(60, 52, 56), stage / 3.0f);
    FillPolygon(c, poly, [&, tw](float x, float y) {
      float side = Clamp01((x - tw.x) / tw.w);
      Color col = Scale(body, 1.25f - side * 0.55f - Clamp01((y - top) / 80) * 0.2f);
      return Color{Clamp01(col.r), Clamp01(col.g), Clamp01(col.b), 1};
    });
    // Windows.
    for (float wy = top + 4; wy < base - 3; wy += 4)
      for (float wx = tw.x + 2; wx < tw.x + tw.w - 2.5f; wx += 3) {
        float h = Hash01(static_cast<uint32_t>(wx * 7), static_cast<uint32_t>(wy * 3), 21);
        // The same hash decides both whether a window is lit and its colour. As the limit falls
        // from 0.62 to 0.04 the high values go dark first, so blue windows appear in stage 0 alone
        // and stages 2 and 3 keep just the pale yellow ones.
        if (h > lit[stage]) continue;
        Color wc =
            h < 0.2f ? Rgb(255, 240, 170) : (h < 0.45f ? Rgb(255, 200, 90) : Rgb(150, 230, 255));
        FillRect(c, wx, wy, wx + 1.6f, wy + 2, wc);
      }
    if (broken == 0 && tw.style == 2) {
      FillRect(c, tw.x + tw.w * 0.5f - 0.5f, top - 16, tw.x + tw.w * 0.5f + 0.5f, top - 6,
               Rgb(170, 170, 190));
      Glow(c, tw.x + tw.w * 0.5f, top - 16, 3, Rgb(255, 60, 60), 0.9f);
    }
  }
  // The dome in the middle.
  if (stage < 3) {
    c.Fill(
        48, 30, 89, 73,
        [&](float x, float y) {
          float dx = (x - 68) / 20.0f, dy = (y - base) / 38.0f;
          bool in = y <= base && dx * dx + dy * dy <= 1;
          // In stage 2 a slanted line cuts away the right side, while everything below y = 58
          // remains. At y = 40, for instance, the dome is kept for x below 68.4.
          if (in && stage == 2) in = x < 68 + (base - y) * 0.2f - 6 || y > 58;  // half gone
          return in;
        },
        [&](float x, float y) {
          // The highlight is centred up and to the left of the dome's middle, and squaring its
          // falloff below keeps it small.
          float dx = (x - 62) / 20.0f, dy = (y - 44) / 30.0f;
          float hl = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
          Color col = Mix(Rgb(40, 90, 150, 0.95f), Rgb(190, 240, 255, 0.95f), hl * hl);
          if (stage >= 1) col = Mix(col, Rgb(60, 60, 70, 1), 0.35f * stage);
          return col;
        });
    // Dome ribs.
    for (int i = 1; i < 4; ++i)
      FillArc(c, 68, base, 20.0f * i / 4 + 10, 0.8f, -kPi, 0, Rgb(30, 60, 100, 0.5f));
    if (stage >= 1) {
      FillCapsule(c, {60, 48}, {66, 56}, 0.6f, Rgb(20, 20, 30));
      FillCapsule(c, {66, 56}, {63, 64}, 0.6f, Rgb(20, 20, 30));
      fires.push_back({74, 52});
    }
  }
  // Ground platform.
  FillPolygon(c, {{0, 80}, {1, 71}, {133, 71}, {134, 80}}, Metal(Rgb(110, 110, 120), 71, 80));
  for (int i = 0; i < 11; ++i) {
    float x = 6 + i * 12.2f;
    // Raises the share of dark lamps by 0.3 per stage. The hash depends on the lamp alone, so a
    // lamp that has gone out stays out in later stages.
    if (stage > 0 && Hash01(static_cast<uint32_t>(i), 44) < stage * 0.3f) continue;
    FillRect(c, x, 74, x + 3, 75.5f, Rgb(255, 220, 90));
  }
  // Rubble heaps.
  if (stage >= 1)
    for (int i = 0; i < stage * 4; ++i) {
      float x = rng.Range(4, 130), w = rng.Range(5, 9 + stage * 3), h = rng.Range(3, 4 + stage * 3);
      FillPolygon(c,
                  {{x - w, 72}, {x - w * 0.4f, 72 - h}, {x + w * 0.3f, 72 - h * 0.7f}, {x + w, 72}},
                  VGrad(Rgb(120, 100, 85), Rgb(55, 45, 40), 72 - h, 72));
    }
  // Fires.
  for (size_t i = 0; i < fires.size(); ++i) {
    Vec f = fires[i];
    // Stage 1 burns at every second entry of the list, so the order in which the towers and the
    // dome added their fires decides which ones show.
    if (stage == 1 && i % 2) continue;
    Glow(c, f.x, f.y, 7, Rgb(255, 120, 30), 0.9f);
    FillPolygon(c,
                {{f.x - 3, f.y + 2},
                 {f.x - 1, f.y - 5},
                 {f.x + 0.5f, f.y - 2},
                 {f.x + 2, f.y - 7},
                 {f.x + 3.5f, f.y + 2}},
                VGrad(Rgb(255, 240, 140), Rgb(240, 80, 20), f.y - 7, f.y + 2));
  }
  if (stage == 3)
    for (int i = 0; i < 4; ++i) {
      float x = 20 + i * 31.0f + rng.Range(-5, 5);
      Glow(c, x, 68, 6, Rgb(255, 110, 30), 0.8f);
      FillPolygon(c, {{x - 2.5f, 71}, {x, 63}, {x + 2.5f, 71}},
                  VGrad(Rgb(255, 230, 130), Rgb(230, 70, 20), 63, 71));
    }
  return c;
}

Canvas Attacker(bool wreck) {
  Canvas c(160, 60);
  // Bomb bay glow under the hull.
  Glow(c, 80, 44, 16, wreck ? Rgb(255, 90, 30) : Rgb(255, 50, 50), 0.8f);
  // Engine pods.
  for (int side = 0; side < 2; ++side) {
    // The pods sit 61 pixels to either side of the centre line at x = 80.
    float x = side ? 141 : 19;
    FillEllipse(c, x, 36, 15, 6.5f, Metal(Rgb(120, 125, 140), 29.5f, 42.5f));
    FillEllipse(c, x, 41.5f, 9, 1.6f, Solid(Rgb(120, 200, 255)));
    Glow(c, x, 43, 9, Rgb(100, 180, 255), 0.8f);
  }
  // Main hull.
  c.Fill(
      0, 12, 160, 50,
      [](float x, float y) {
        float dx = (x - 80) / 74.0f, dy = (y - 30) / 13.0f;
        // Leaves a notch under the middle of the hull, where the bomb bay is painted further down.
        return dx * dx + dy * dy <= 1 && !(y > 38 && std::fabs(x - 80) < 10);
      },
      Metal(Rgb(130, 135, 150), 17, 43));
  FillRect(c, 12, 29, 148, 31, Rgb(230, 130, 30));
  // Bridge.
  FillPolygon(c, {{48, 21}, {62, 7}, {98, 7}, {112, 21}}, Metal(Rgb(150, 155, 170), 7, 21));
  for (int i = 0; i < 8; ++i) {
    float x = 64 + i * 4.2f;
    FillRect(c, x, 11, x + 2.4f, 14, Rgb(150, 230, 255));
  }
  FillRect(c, 79, 1, 81, 7, Rgb(150, 150, 170));
  Glow(c, 80, 2, 3, Rgb(255, 60, 60), 0.9f);
  // Hull lights.
  for (int i = 0; i < 9; ++i) {
    float x = 20 + i * 15.0f;
    FillEllipse(c, x, 36, 1.4f, 1.1f, Solid(i % 2 ? Rgb(255, 230, 120) : Rgb(255, 90, 70)));
  }
  // Bomb bay opening.
  FillRect(c, 70, 39, 90, 44, Rgb(60, 20, 20));
  FillRect(c, 72, 41, 88, 43, Rgb(255, 120, 40));
  if (!wreck) return c;

  // The hit / wreck picture: scorched, torn and burning.
  Canvas w(160, 60);
  // The wreck is built on a second canvas by copying the intact ship pixel by pixel. A hole is
  // simply a pixel that is not copied, so it stays empty and the background shows through.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 160; ++x) {
      Color p = c.Get(x, y);
      if (p.a <= 0) continue;
      float n = Fbm(x * 0.12f, y * 0.12f, 3, 0, 31);
      Color hot = Mix(Rgb(255, 90, 40), Rgb(255, 220, 120), n);
      // One noise value drives all the damage: scorching grows from 35% to 75% as n rises, embers
      // start at 0.62 and holes open below 0.3. Embers and holes therefore cannot meet.
      Color col = Mix(p, Rgb(70, 30, 25), 0.35f + 0.4f * Smooth(0.45f, 0.7f, n));
      col = Mix(col, hot, 0.35f * Smooth(0.62f, 0.8f, n));
      // Puts the source alpha back after the colour mixes, so the soft edges of the engine glow
      // stay soft.
      col.a = p.a;
      if (n < 0.3f && y > 30 && y < 46) continue;  // torn holes
      w.Set(x, y, col);
    }
  static const Vec fires[] = {{40, 24}, {96, 18}, {126, 30}, {68, 34}, {18, 32}};
  // Drawn on the new canvas after the copying, so flames cover the scorching and can also burn
  // across a torn hole.
  for (const Vec& f : fires) {
    Glow(w, f.x, f.y, 11, Rgb(255, 130, 30), 0.9f);
    FillPolygon(w,
                {{f.x - 4, f.y + 3},
                 {f.x - 1.5f, f.y - 7},
                 {f.x + 0.5f, f.y - 3},
                 {f.x + 2.5f, f.y - 9},
                 {f.x + 4.5f, f.y + 3}},
                VGrad(Rgb(255, 250, 170), Rgb(240, 80, 20), f.y - 9, f.y + 3));
  }
  return w;
}

// Falling nose down: a faint trail, a dark casing and a white-hot head at the bottom, rimmed in
// near-black on both sides so it shows over the bright horizon and the dark sea alike.
Canvas Bomb() {
  Canvas c(4, 50);
  const Color rim = Rgb(24, 18, 26);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 4; ++x) {
      bool core = x == 1 || x == 2;
      // The rows run downward as trail (0 to 29), flame (30 to 35), casing (36 to 42), hot head
      // (43 to 48) and a closing rim in row 49. The fractions in the mixes depend on these limits.
      if (y < 30) {
        // The trail: smoke dots on the core columns, thinning upward.
        if (!core || ((x + y) & 1) || (y < 14 && (y % 4) != 1)) continue;
        // The parity test above leaves one dot per row, alternating between the two middle
        // columns. Above row 14 just rows 1, 5, 9 and 13 keep theirs, which makes the trail thin
        // out.
        c.Set(x, y, Mix(Rgb(120, 110, 104), Rgb(200, 150, 100), y / 29.0f));
      } else if (y < 36) {
        if (!core) continue;
        c.Set(x, y, Mix(Rgb(230, 120, 40), Rgb(255, 210, 100), (y - 30) / 5.0f));
      } else if (y < 49) {
        if (!core) {
          c.Set(x, y, rim);
        } else if (y < 43) {
          c.Set(x, y, x == 1 ? Rgb(150, 150, 164) : Rgb(92, 92, 108));  // the casing
        } else {
          c.Set(x, y, Mix(Rgb(255, 210, 110), Rgb(255, 255, 240), (y - 43) / 5.0f));
        }
      } else if (core) {
        // The last row has rim in the two middle columns and nothing at the corners, which rounds
        // off the nose.
        c.Set(x, y, rim);
      }
    }
  return c;
}

Canvas SceneryTower() {
  Canvas c(120, 300);
  // Rock at the foot.
  FillPolygon(
      c, {{4, 300}, {12, 282}, {30, 272}, {52, 268}, {78, 270}, {98, 278}, {114, 290}, {118, 300}},
      [](float x, float y) {
        float n = Fbm(x * 0.15f, y * 0.15f, 3, 0, 8);
        return Mix(Rgb(70, 60, 80), Rgb(25, 22, 38), Clamp01((y - 268) / 32 + (n - 0.5f) * 0.6f));
      });
  // Shaft: a tapering column.
  FillPolygon(c, {{50, 272}, {54, 60}, {66, 60}, {70, 272}}, [](float x, float) {
    float side = Clamp01((x - 50) / 20);
    Color col = Mix(Rgb(150, 140, 180), Rgb(40, 36, 64), side);
    return col;
  });
  // Support legs.
  FillPolygon(c, {{34, 272}, {52, 200}, {55, 200}, {40, 272}}, Solid(Rgb(70, 64, 100)));
  FillPolygon(c, {{86, 272}, {68, 200}, {65, 200}, {80, 272}}, Solid(Rgb(50, 46, 76)));
  // The lookout on top: a faceted cabin flaring out from the shaft, a band of lit windows, a
  // gallery rail and a pointed roof (no saucer: that shape belongs to the enemies).
  FillPolygon(c, {{53, 72}, {40, 62}, {38, 50}, {82, 50}, {80, 62}, {67, 72}}, [](float x, float) {
    float side = Clamp01((x - 38) / 44);
    return Mix(Rgb(160, 152, 196), Rgb(52, 48, 80), side);
  });
  FillRect(c, 38, 50, 82, 52, Rgb(190, 184, 220));
  for (int i = 0; i < 9; ++i) {
    float x = 41 + i * 4.4f;
    if (Hash01(static_cast<uint32_t>(i), 71) < 0.2f) continue;
    FillRect(c, x, 54, x + 2.4f, 59, i % 3 ? Rgb(255, 220, 130) : Rgb(150, 230, 255));
  }
  FillRect(c, 36, 48, 84, 49.2f, Rgb(120, 114, 150));
  FillPolygon(c, {{36, 48}, {60, 30}, {84, 48}}, [](float x, float) {
    float side = Clamp01((x - 36) / 48);
    return Mix(Rgb(176, 168, 210), Rgb(60, 56, 90), side);
  });
  // Mast and beacon.
  FillRect(c, 59, 8, 61, 32, Rgb(170, 165, 200));
  FillRect(c, 55, 20, 65, 21.5f, Rgb(140, 135, 170));
  Glow(c, 60, 8, 8, Rgb(255, 40, 40), 0.9f);
  FillEllipse(c, 60, 8, 2, 2, Solid(Rgb(255, 200, 190)));
  // Window lights up the shaft.
  for (int y = 80; y < 260; y += 14)
    FillRect(c, 59, static_cast<float>(y), 61, y + 4.0f, Rgb(255, 210, 120));
  Glow(c, 60, 180, 6, Rgb(255, 60, 60), 0.5f);
  return c;
}

Canvas SceneryMast() {
  Canvas c(214, 300);
  // Lattice mast in the middle.
  const float cx = 107, top = 12, foot = 292;
  // Half the mast's width at a given height: 3 at the top, 22 at the foot. The rails and the
  // braces both use it, so the braces always end on the rails.
  auto halfWidth = [&](float y) { return 3 + (y - top) / (foot - top) * 19; };
  Color steel = Rgb(60, 56, 88);
  FillCapsule(c, {cx - halfWidth(foot), foot}, {cx - halfWidth(top), top}, 1.2f, steel);
  FillCapsule(c, {cx + halfWidth(foot), foot}, {cx + halfWidth(top), top}, 1.2f, steel);
  float prev = foot;
  // The step shrinks from nearly 22 pixels near the foot toward 13 near the top, so the bays get
  // shorter as the mast narrows. The loop stops 10 pixels short of the top.
  for (float y = foot - 22; y > top + 10; y -= 22 * (0.6f + 0.4f * (y - top) / (foot - top))) {
    float a = halfWidth(prev), b = halfWidth(y);
    FillCapsule(c, {cx - a, prev}, {cx + b, y}, 0.6f, steel);
    FillCapsule(c, {cx + a, prev}, {cx - b, y}, 0.6f, steel);
    FillCapsule(c, {cx - b, y}, {cx + b, y}, 0.7f, steel);
    // The next bay begins at this crossbar, so consecutive crosses join without a gap.
    prev = y;
  }
  FillRect(c, cx - 0.8f, 0, cx + 0.8f, top + 2, Rgb(90, 86, 120));
  for (float y : {4.0f, 100.0f, 190.0f}) {
    Glow(c, cx, y, 8, Rgb(255, 40, 30), 0.95f);
    FillEllipse(c, cx, y, 1.8f, 1.8f, Solid(Rgb(255, 190, 170)));
  }
  // Dish.
  FillEllipse(c, cx + 9, 70, 5, 9, VGrad(Rgb(150, 150, 180), Rgb(60, 60, 90), 61, 79));
  // Pines, darker toward the ground, lit faintly by the dusk from the left.
  struct Pine {
    float x, h, w;
  };
  static const Pine pines[] = {{14, 120, 28}, {34, 150, 32},  {56, 96, 26},   {76, 70, 22},
                               {140, 84, 24}, {162, 138, 30}, {186, 110, 30}, {204, 74, 20}};
  for (const Pine& p : pines) {
    float base = 300, tip = base - p.h;
    // The trunk is 10 pixels high and the foliage ends 8 above the ground, so the tree drawn next
    // hides the trunk's top.
    FillRect(c, p.x - 1.5f, base - 10, p.x + 1.5f, base, Rgb(40, 28, 30));
    std::vector<Vec> poly;
    int tiers = 6;
    poly.push_back({p.x, tip});
    // Goes down the right side from the tip. After each tier's outer point comes a notch at 45% of
    // the width and 2 pixels higher, except on the lowest tier, which ends flat.
    for (int i = 1; i <= tiers; ++i) {
      float y = tip + (base - 8 - tip) * i / tiers;
      float w = p.w / 2 * (0.35f + 0.65f * i / tiers);
      poly.push_back({p.x + w, y});
      if (i < tiers) poly.push_back({p.x + w * 0.45f, y - 2});
    }
    // Comes back up the left side in reverse, so here the notch goes before the outer point. Both
    // loops must use the same formulas for the tree to be symmetrical.
    for (int i = tiers; i >= 1; --i) {
      float y = tip + (base - 8 - tip) * i / tiers;
      float w = p.w / 2 * (0.35f + 0.65f * i / tiers);
      if (i < tiers) poly.push_back({p.x - w * 0.45f, y - 2});
      poly.push_back({p.x - w, y});
    }
    FillPolygon(c, poly, [p](float x, float y) {
      float side = Clamp01((x - (p.x - p.w / 2)) / p.w);
      Color col = Mix(Rgb(40, 70, 70), Rgb(12, 28, 34), side);
      return Mix(col, Rgb(10, 16, 22), Clamp01((y - 200) / 100));
    });
  }
  // Hut at the mast's foot.
  FillPolygon(c, {{92, 300}, {92, 280}, {107, 270}, {122, 280}, {122, 300}},
              Solid(Rgb(50, 44, 60)));
  FillRect(c, 100, 284, 106, 290, Rgb(255, 210, 120));
  Glow(c, 103, 287, 7, Rgb(255, 190, 90), 0.4f);
  return c;
}

// A soft puff that grows to fill the cell and fades: a round body shaded light on top and
// darker below, its rim thinning into scattered specks (the palette has no transparency, so
// softness is in the colour and in how sparse the edge gets), paling into the sky as it goes.
Canvas Smoke(int k) {
  static const float radius[] = {3.6f, 4.8f, 6.0f, 7.0f, 7.9f};
  static const float fade[] = {0.0f, 0.15f, 0.35f, 0.58f, 0.8f};
  Canvas c(16, 16);
  const float r = radius[k], f = fade[k];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float n = Fbm(px * 0.35f, py * 0.35f, 3, 0, 40 + static_cast<uint32_t>(k));
      // Lumpy outline: the radius wobbles with the noise.
      float d = std::hypot(px - 8, (py - 8.3f) * 1.05f) / (r * (0.92f + 0.2f * n));
      if (d >= 1) continue;
      // The rim and, as it fades, more and more of the body drop out in random specks.
      float keep = 1 - Smooth(0.55f - 0.45f * f, 1.0f, d) - 0.55f * f * (1 - d);
      if (Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 47 + k) > keep) continue;
      float light = Clamp01(0.65f - (py - 8) / (2.2f * r) + 0.4f * (n - 0.5f));
      Color col = Mix(Rgb(96, 88, 96), Rgb(214, 206, 200), light);
      col = Mix(col, Rgb(150, 130, 160), 0.5f * f);  // paler and cooler as it thins
      c.Set(x, y, col);
    }
  return c;
}

// A destroyed city's blast: a flat fireball at the city's foot and a column rising from it into
// a cap high in the cell, so that it shows above the panel whatever the camera's height.
Canvas Blast(int k) {
  static const float rx[] = {56, 60, 66, 72, 80, 85, 88, 90, 91};
  static const float heat[] = {1.0f, 1.0f, 0.95f, 0.82f, 0.66f, 0.5f, 0.36f, 0.24f, 0.14f};
  static const float smoke[] = {0, 0, 0.06f, 0.18f, 0.35f, 0.55f, 0.72f, 0.85f, 0.93f};
  static const float holes[] = {0, 0, 0, 0, 0.02f, 0.1f, 0.25f, 0.42f, 0.62f};
  Canvas c(200, 120);
  // The city stands on the cell's row 60; the world ends 80 rows lower, so the part of the cell
  // below the city's foot is only ever seen at the camera's lowest point.
  const float ground = 62;
  // The cap's radius grows from 15 in frame 0 to 31 in frame 8.
  const float capR = 15 + k * 2.0f;
  // The limit keeps the growing cap from leaving the top of the cell. The rise follows 16 + 4.5k
  // up to frame 5, at 38.5; from frame 6 the limit takes over, and the wider cap settles slightly
  // from 41.1 to 38.3.
  const float rise = std::min(16 + k * 4.5f, ground - capR * 0.7f - 2);
  const float capY = ground - rise;
  Fireball(c, 100, ground, rx[k] * 0.75f, 13, heat[k], smoke[k], holes[k], 99);
  // The column's half height is 0.55 of the rise, a little more than half, so it overlaps both the
  // ground fire and the cap. The three fireballs use different seeds so their textures do not
  // match.
  Fireball(c, 100, ground - rise * 0.5f, 8 + k * 1.2f, rise * 0.55f,
           std::min(1.0f, heat[k] + 0.05f), smoke[k], holes[k], 55);
  Fireball(c, 100, capY, capR * 1.25f, capR * 0.8f, std::min(1.0f, heat[k] + 0.1f), smoke[k],
           holes[k], 57);
  if (k >= 1 && k <= 4) {
    // Shock ring along the ground.
    float r = rx[k] * 1.05f + 6;
    c.Fill(
        0, 0, 200, 120,
        [&](float x, float y) {
          // The ring is a circle seen nearly edge-on: its height is 16% of its width. The test
          // below keeps the points within 3.5% of the ellipse's edge.
          float dx = (x - 100) / r, dy = (y - ground) / (r * 0.16f);
          float d = std::sqrt(dx * dx + dy * dy);
          return std::fabs(d - 1) < 0.035f;
        },
        Solid(Rgb(255, 240, 200, 0.9f - k * 0.15f)));
  }
  if (k < 5) Glow(c, 100, capY + 10, capR * 1.6f, Rgb(255, 190, 80), 0.55f - k * 0.1f);
  if (k >= 1 && k <= 6) {
    Rng rng(17);
    for (int i = 0; i < 16; ++i) {
      // These angles lie in the upper half, since their sine is negative, so the sparks fly up and
      // outward. The fixed seed keeps each spark on its path between frames.
      float a = rng.Range(kPi * 1.1f, kPi * 1.9f), sp = rng.Range(0.7f, 1.2f);
      float d = std::min(90.0f, (capR + 20) * sp);
      Vec p{100 + std::cos(a) * d * 1.3f, capY + 8 + std::sin(a) * d * 0.8f};
      Vec q{100 + std::cos(a) * (d - 6) * 1.3f, capY + 8 + std::sin(a) * (d - 6) * 0.8f};
      // Drops sparks that would run off the top. Both random values have already been taken, so
      // skipping one does not disturb the rest.
      if (p.y < 1 || q.y < 1) continue;
      FillCapsule(c, q, p, 0.9f, FireColor(0.95f - k * 0.09f));
    }
  }
  return c;
}

// The pieces that fly from a wreck: a plate of gold hull with the stripe on it, a grey plate of
// frame with rivets, a burning ember; and the hit spark.
Canvas Debris(int k) {
  Canvas c(32, 32);
  if (k == 0) {
    FillPolygon(c, {{8, 19}, {15, 8}, {24, 11}, {21, 23}, {12, 23}}, [](float, float y) {
      return Mix(Rgb(255, 240, 170), Rgb(220, 150, 20), Clamp01((y - 8) / 15));
    });
    FillPolygon(c, {{10, 16}, {22, 15.5f}, {21.6f, 17.5f}, {9.4f, 18}}, Solid(Rgb(255, 110, 36)));
    Outline(c, Rgb(44, 22, 6));
  } else if (k == 1) {
    FillPolygon(c, {{7, 14}, {20, 9}, {25, 15}, {22, 22}, {10, 21}}, [](float x, float y) {
      float n = Fbm(x * 0.5f, y * 0.5f, 2, 0, 3);
      return Mix(Rgb(176, 180, 196), Rgb(60, 62, 76), Clamp01((x + y - 16) / 32 + (n - 0.5f)));
    });
    for (Vec r : {Vec{11, 15}, Vec{19, 12}, Vec{20, 19}})
      FillEllipse(c, r.x, r.y, 0.9f, 0.9f, Solid(Rgb(230, 232, 240)));
    Outline(c, Rgb(20, 20, 28));
  } else if (k == 2) {
    Glow(c, 16, 16, 11, Rgb(255, 110, 30), 0.8f);
    FillPolygon(c, {{10, 18}, {16, 10}, {23, 13}, {20, 21}, {13, 22}}, [](float x, float y) {
      float n = Fbm(x * 0.6f, y * 0.6f, 2, 0, 9);
      return FireColor(0.35f + 0.6f * n);
    });
    FillPolygon(c, {{12, 19}, {15, 16}, {18, 19}, {14, 21}}, Solid(Rgb(60, 28, 20)));
  } else {
    // The hit spark: a bright star.
    Glow(c, 16, 16, 14, Rgb(255, 200, 80), 0.8f);
    for (int i = 0; i < 4; ++i) {
      float a = i * kPi / 4 + 0.2f;
      float len = i % 2 ? 8.0f : 13.0f;
      FillCapsule(c, {16 - std::cos(a) * len, 16 - std::sin(a) * len},
                  {16 + std::cos(a) * len, 16 + std::sin(a) * len}, i % 2 ? 0.7f : 1.0f,
                  Rgb(255, 240, 170));
    }
    FillEllipse(c, 16, 16, 3, 3, Solid(Rgb(255, 255, 255)));
  }
  return c;
}

// Cream and gold with a dark rim: warm and light, to stand apart from the purple and indigo
// skies and the peach horizon; the beacon on its mast flashes on one frame in three.
Canvas Jammer(int k) {
  Canvas c(30, 36);
  FillCapsule(c, {15, 8}, {15, 20}, 0.9f, Rgb(240, 236, 210));
  // Body.
  FillPolygon(c, {{5, 24}, {9, 17}, {21, 17}, {25, 24}, {21, 32}, {9, 32}},
              VGrad(Rgb(250, 244, 206), Rgb(240, 220, 104), 17, 32));
  FillRect(c, 9, 23.5f, 21, 25.5f, Rgb(190, 140, 50));
  for (int i = 0; i < 3; ++i) {
    bool on = i == k;
    FillRect(c, 10.5f + i * 3.5f, 23.8f, 12.5f + i * 3.5f, 25.2f,
             on ? Rgb(255, 255, 200) : Rgb(150, 100, 40));
  }
  FillEllipse(c, 15, 33, 4, 1.5f, Solid(Rgb(255, 245, 150)));
  Outline(c, Rgb(30, 24, 6));
  // Waves sent out from the antenna, moving outward frame by frame: light on its own, no rim.
  for (int i = 0; i < 2; ++i) {
    float r = 4 + std::fmod(k * 3.0f + i * 4.5f, 9.0f);
    FillArc(c, 15, 8, r, 1.3f, -kPi * 0.85f, -kPi * 0.15f, Rgb(230, 255, 150, 1.0f - (r - 4) / 12));
  }
  // The beacon, drawn over the rim.
  if (k == 0) {
    Glow(c, 15, 8, 5, Rgb(255, 70, 50), 1.0f);
    FillEllipse(c, 15, 8, 1.8f, 1.8f, Solid(Rgb(255, 240, 220)));
  } else {
    FillEllipse(c, 15, 8, 1.6f, 1.6f, Solid(Rgb(110, 24, 20)));
  }
  return c;
}

Canvas Splitter() {
  Canvas c(32, 32);
  Glow(c, 16, 16, 15, Rgb(60, 200, 255), 0.55f);
  // Four shards that come apart when it is shot down.
  for (int q = 0; q < 4; ++q) {
    // The low bit of q selects left or right and the next bit top or bottom, so one set of offsets
    // yields four mirrored shards. Their offsets from the centre leave a narrow cross-shaped gap
    // between them.
    float sx = (q & 1) ? 1.0f : -1.0f, sy = (q & 2) ? 1.0f : -1.0f;
    Vec a{16 + sx * 1.2f, 16 + sy * 1.2f}, b{16 + sx * 12.5f, 16 + sy * 1.8f},
        d{16 + sx * 1.8f, 16 + sy * 12.5f}, e{16 + sx * 10, 16 + sy * 10};
    // The corners go in the order a, b, e, d to walk round the shard; taking d before e would fold
    // the polygon over itself.
    FillPolygon(c, {a, b, e, d}, [sx, sy](float x, float y) {
      // Measures how far a point lies outward along the shard's own diagonal, so each shard is
      // bright at the centre and dark at its tip. The upper left shard starts from a paler colour,
      // as if lit from there.
      float t = Clamp01(((x - 16) * sx + (y - 16) * sy) / 16);
      bool lit = sx < 0 && sy < 0;
      Color inner = lit ? Rgb(220, 255, 255) : Rgb(120, 220, 240);
      return Mix(inner, Rgb(20, 90, 150), t);
    });
  }
  FillEllipse(c, 16, 16, 3.2f, 3.2f, Solid(Rgb(255, 120, 230)));
  Glow(c, 16, 16, 6, Rgb(255, 100, 220), 0.8f);
  return c;
}

Canvas Splinter() {
  Canvas c(22, 22);
  Glow(c, 11, 11, 10, Rgb(60, 200, 255), 0.5f);
  FillPolygon(c, {{11, 2}, {18, 9}, {13, 19}, {4, 13}}, [](float x, float y) {
    // Shades along the diagonal from upper left to lower right, reaching the dark end at the
    // bottom corner, where x + y is 32.
    float t = Clamp01((x + y - 8) / 24);
    return Mix(Rgb(230, 255, 255), Rgb(20, 100, 160), t);
  });
  // A white glint just inside the upper left edge, the same side that the gradient makes
  // brightest.
  FillCapsule(c, {11, 3}, {6, 12}, 0.6f, Rgb(255, 255, 255));
  return c;
}

}  // namespace art
