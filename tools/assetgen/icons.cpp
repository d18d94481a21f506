/*
 * Draws the program's icon and delivers it as PNG files for the desktop and as C++ source text for
 * the window. Icon renders the badge anew at each size. Both outputs read its canvas pixel by
 * pixel and round through the same Byte, so the 64-pixel PNG and the embedded array hold the same
 * colours.
 */
#include "icons.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "art.h"
#include "image_io.h"

namespace art {

namespace {

// The ship on a round night-blue badge, S x S pixels.
Canvas Icon(int size) {
  Canvas c(size, size);
  float r = size / 2.0f;
  c.Fill(
      0, 0, size, size,
      [&](float x, float y) { return (x - r) * (x - r) + (y - r) * (y - r) <= r * r; },
      [&](float, float y) { return Mix(Rgb(30, 40, 90), Rgb(6, 8, 24), y / size); });
  // The scale follows the icon size: 64 gives 55.04 / 48, about 1.15.
  Canvas ship = ShipAt(size * 0.86f / 48.0f);
  c.Draw(ship, (size - ship.W()) / 2, (size - ship.H()) / 2);
  return c;
}

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

bool WriteRgbaPng(const std::string& path, const Canvas& c) {
  std::vector<uint8_t> px(static_cast<size_t>(c.W()) * c.H() * 4);
  uint8_t* o = px.data();
  for (int y = 0; y < c.H(); ++y) {
    for (int x = 0; x < c.W(); ++x, o += 4) {
      Color p = c.Get(x, y);
      o[0] = Byte(p.r);
      o[1] = Byte(p.g);
      o[2] = Byte(p.b);
      o[3] = Byte(p.a);
    }
  }
  return WritePngPixels(path, c.W(), c.H(), 4, px.data(), -1);
}

}  // namespace

// A failed size clears the result but the loop goes on to the others. The folder must already
// exist.
bool WriteIcons(const std::string& dir) {
  bool ok = true;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::string path = dir + "/vortane-" + std::to_string(size) + ".png";
    if (!WriteRgbaPng(path, Icon(size))) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      ok = false;
    }
  }
  return ok;
}

std::string IconSource() {
  Canvas c = Icon(64);
  std::string s = "\nconst unsigned int kVortaneIcon[64 * 64] = {\n";
  for (int y = 0; y < 64; ++y) {
    s += "   ";
    for (int x = 0; x < 64; ++x) {
      Color p = c.Get(x, y);
      // Widened to unsigned first: a uint8_t promotes to int, where 255 << 24 does not fit. Opaque
      // red gives 0xffff0000.
      unsigned v = unsigned{Byte(p.a)} << 24 | unsigned{Byte(p.r)} << 16 |
                   unsigned{Byte(p.g)} << 8 | Byte(p.b);
      char buf[16];
      std::snprintf(buf, sizeof buf, " 0x%08xu,", v);
      s += buf;
    }
    s += "\n";
  }
  s += "};\n";
  return s;
}

}  // namespace art
