// The pictures: decoded by the platform's bitmap loader, checked against the game's
// registration tables and palette rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "asset_files.h"
#include "embedded_resources.h"
#include "platform/bitmap.h"
#include "platform/resources.h"
#include "registered.h"
#include "video/sheet_layout.h"

namespace {

// A decoded picture as colours, top row first; w and h stay 0 when decoding fails. At does not
// check its coordinates, which must lie inside w x h.
struct Picture {
  int w = 0, h = 0;
  std::vector<COLORREF> px;
  COLORREF At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Decoded once per file through LoadImageA / GetObjectA / GetPixel.
const Picture& Decode(const std::string& file) {
  static std::map<std::string, Picture> cache;
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  // The entry is made before loading, so a file that fails stays in the cache as a 0 x 0 picture
  // and is not tried again. References into a std::map remain valid as more pictures are added.
  Picture& p = cache[file];
  HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, GamePath(file).c_str(), IMAGE_BITMAP, 0, 0,
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (bmp == nullptr) return p;
  BITMAP bm{};
  if (GetObjectA(bmp, sizeof bm, &bm) != 0) {
    p.w = bm.bmWidth;
    p.h = bm.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) p.px[static_cast<size_t>(y) * p.w + x] = GetPixel(dc, x, y);
    // The bitmap has to leave the device context before it can be deleted, so the old object is
    // selected back first.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(bmp);
  return p;
}

// A rectangle on a sheet, right and bottom exclusive, with a name for the failure messages.
struct Region {
  std::string what;
  std::string file;
  int left, top, right, bottom;
  bool solid;  // drawn where no pixel may be transparent
};

// Every rectangle the game's start-up registered, and the radar noise the jammed radar shows.
std::vector<Region> RegisteredRegions() {
  std::vector<Region> v;
  for (const Registered& r : RegisteredFrames())
    v.push_back({r.what, r.file, r.left, r.top, r.right, r.bottom, r.number == FramePanel});
  for (const Registered& r : RegisteredTiles())
    v.push_back({r.what, r.file, r.left, r.top, r.right, r.bottom, true});  // tiles are opaque
  v.push_back({"radar noise", SheetFiles[NoiseSlot], 0, 0, NoiseWidth, NoiseHeight, true});
  return v;
}

// Black stands for transparent, so this counts the pixels a colour-keyed blit would draw. The
// region must lie inside the picture.
int CountOpaque(const Picture& p, const Region& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += p.At(x, y) != RGB(0, 0, 0);
  return n;
}

// The weights add up to 1, so brightness runs from 0 for black to 255 for white.
float Luma(COLORREF c) {
  return 0.3f * GetRValue(c) + 0.59f * GetGValue(c) + 0.11f * GetBValue(c);
}

ColorTable GamePalette() {
  // The resources must be registered before the lookup can find the palette. If it is still not
  // found, the table comes back all black.
  RegisterEmbeddedResources();
  HRSRC r = FindResourceA(nullptr, "PALETTE", RT_BITMAP);
  ColorTable t{};
  if (r == nullptr) return t;
  const uint8_t* dib = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, r)));
  // A packed DIB has no file header, so the colours follow the 40-byte info header directly, in
  // the order blue, green, red, reserved.
  for (int i = 0; i < 256; ++i) t[i] = {dib[40 + 4 * i + 2], dib[40 + 4 * i + 1], dib[40 + 4 * i]};
  return t;
}

const char* const kScreens[] = {"data4.ruk", "data22.ruk", "data23.ruk"};

}  // namespace

TEST(Pictures, EveryFileIsAn8BitBmpTheLoaderDecodes) {
  for (int slot = 1; slot < SheetSlotCount; ++slot) {
    const char* f = SheetFiles[slot];
    std::vector<uint8_t> b = ReadBytes(GamePath(f));
    ASSERT_GT(b.size(), 1078u) << f;
    EXPECT_EQ(b[0], 'B') << f;
    EXPECT_EQ(b[1], 'M') << f;
    EXPECT_EQ(Le32(b, 14), 40u) << f;                      // BITMAPINFOHEADER
    EXPECT_GT(static_cast<int32_t>(Le32(b, 22)), 0) << f;  // bottom-up rows
    EXPECT_EQ(Le16(b, 28), 8) << f;
    EXPECT_EQ(Le32(b, 46), 256u) << f;
    EXPECT_GT(Decode(f).w, 0) << f << " was not decoded";
  }
  // The full-screen pictures and the two level pictures have fixed sizes.
  const std::pair<const char*, std::pair<int, int>> sized[] = {{"data4.ruk", {640, 480}},
                                                               {"data22.ruk", {640, 480}},
                                                               {"data23.ruk", {640, 480}},
                                                               {"data7.ruk", {640, 320}},
                                                               {"data8.ruk", {640, 320}}};
  for (const auto& [f, size] : sized) {
    EXPECT_EQ(Decode(f).w, size.first) << f;
    EXPECT_EQ(Decode(f).h, size.second) << f;
    std::vector<uint8_t> b = ReadBytes(GamePath(f));
    EXPECT_EQ(Le32(b, 14), 40u) << f;
    EXPECT_EQ(Le16(b, 28), 8) << f;
  }
}

TEST(Pictures, EveryRegisteredRectangleHoldsAPicture) {
  ASSERT_EQ(StartUpFailure(), "");
  for (const Region& r : RegisteredRegions()) {
    const Picture& p = Decode(r.file);
    ASSERT_LE(r.right, p.w) << r.what << " lies outside " << r.file;
    ASSERT_LE(r.bottom, p.h) << r.what << " lies outside " << r.file;
    const int area = (r.right - r.left) * (r.bottom - r.top);
    const int opaque = CountOpaque(p, r);
    if (r.solid)
      EXPECT_EQ(opaque, area) << r.what << " has transparent (black) pixels";
    else
      EXPECT_GE(opaque, std::max(4, area / 20)) << r.what << " is (nearly) empty";
  }
}

TEST(Pictures, GlyphsHaveInkTheSpaceIsBlankAndNoInkLiesOutside) {
  ASSERT_EQ(StartUpFailure(), "");
  const Picture& p = Decode(SheetFiles[FontSlot]);
  std::vector<bool> covered(p.px.size(), false);
  for (int font = 0; font < 2; ++font) {
    ASSERT_FALSE(RegisteredGlyphs(font).empty()) << "font " << font;
    for (const Registered& g : RegisteredGlyphs(font)) {
      const Region r{g.what, g.file, g.left, g.top, g.right, g.bottom, false};
      ASSERT_EQ(g.file, SheetFiles[FontSlot]) << r.what;
      ASSERT_LE(r.right, p.w) << r.what;
      ASSERT_LE(r.bottom, p.h) << r.what;
      if (g.number == 0)
        EXPECT_EQ(CountOpaque(p, r), 0) << r.what << ": a space draws nothing";
      else
        EXPECT_GE(CountOpaque(p, r), 4) << r.what << " has no ink";
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) covered[static_cast<size_t>(y) * p.w + x] = true;
    }
  }
  // Ink outside every cell is part of a letter the game never shows.
  int outside = 0;
  for (size_t i = 0; i < p.px.size(); ++i) outside += !covered[i] && p.px[i] != RGB(0, 0, 0);
  EXPECT_EQ(outside, 0) << "ink outside the registered glyph cells";
}

TEST(Pictures, PaletteRules) {
  const ColorTable game = GamePalette();
  auto blackOnlyAtZero = [](const ColorTable& t, const std::string& what) {
    EXPECT_EQ(t[0], (Rgb{0, 0, 0})) << what;
    for (int i = 1; i < 256; ++i)
      EXPECT_NE(t[i], (Rgb{0, 0, 0})) << what << " entry " << i << " is black";
  };
  blackOnlyAtZero(game, "game palette");
  // The sheets use the game palette itself, so their indices survive the copy by colour.
  for (int slot = 1; slot < SheetSlotCount; ++slot) {
    const char* f = SheetFiles[slot];
    EXPECT_EQ(BmpColorTable(ReadBytes(GamePath(f))), game) << f;
  }
  // Each full-screen picture has its own palette, but every entry the fonts use is the game's.
  int w, h;
  std::vector<uint8_t> fonts = BmpIndices(ReadBytes(GamePath(SheetFiles[FontSlot])), w, h);
  std::set<int> used(fonts.begin(), fonts.end());
  used.erase(0);
  ASSERT_FALSE(used.empty());
  for (const char* f : kScreens) {
    ColorTable t = BmpColorTable(ReadBytes(GamePath(f)));
    blackOnlyAtZero(t, f);
    for (int i : used) EXPECT_EQ(t[i], game[i]) << f << " entry " << i << " (used by the fonts)";
    EXPECT_NE(t, game) << f << " should have a palette fitted to itself";
  }
}

TEST(Pictures, LevelBackgroundsRepeatWithoutASeam) {
  // The colour step across the wrap must be no larger than the steps between neighbouring
  // columns inside the picture (averaged down each column pair).
  auto check = [](const Picture& p, int left, int top, int w, int h, const std::string& what) {
    auto step = [&](int x0, int x1) {
      double sum = 0;
      for (int y = 0; y < h; ++y) {
        COLORREF a = p.At(left + x0, top + y), b = p.At(left + x1, top + y);
        sum += std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
      }
      return sum / h;
    };
    double largest = 0;
    for (int x = 0; x + 1 < w; ++x) largest = std::max(largest, step(x, x + 1));
    EXPECT_LE(step(w - 1, 0), largest * 1.1 + 2) << what << " shows a seam where it repeats";
  };
  ASSERT_EQ(StartUpFailure(), "");
  int checked = 0;
  for (const Registered& t : RegisteredTiles()) {
    if (t.number == 0) continue;  // bevelled: its seam is drawn on purpose
    check(Decode(t.file), t.left, t.top, t.right - t.left, t.bottom - t.top, t.what);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(Pictures, TextAreasAreDarkAndCalm) {
  // Light font glyphs are drawn over these parts: the score and lives displays and the radar
  // window of the panel, the high-score table, the menus on the title picture.
  struct Area {
    const char* file;
    int left, top, right, bottom;
    float maxMean, maxDeviation;
  };
  ASSERT_EQ(StartUpFailure(), "");
  const auto panel = std::find_if(RegisteredFrames().begin(), RegisteredFrames().end(),
                                  [](const Registered& r) { return r.number == FramePanel; });
  ASSERT_NE(panel, RegisteredFrames().end());
  const char* sheet = panel->file.c_str();
  const int pl = panel->left, pt = panel->top;
  const Area areas[] = {{sheet, pl + 18, pt + 9, pl + 102, pt + 23, 50, 20},   // six score digits
                        {sheet, pl + 608, pt + 9, pl + 622, pt + 23, 50, 20},  // lives digit
                        {sheet, pl + 120, pt, pl + 520, pt + 32, 50, 20},      // radar window
                        {"data23.ruk", 61, 125, 565, 310, 45, 12},             // high-score table
                        {"data23.ruk", 64, 110, 576, 204, 45, 12},             // congratulations
                        {"data4.ruk", 32, 144, 608, 336, 70, 30}};             // menus
  for (const Area& a : areas) {
    const Picture& p = Decode(a.file);
    ASSERT_GE(p.w, a.right);
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) {
        float l = Luma(p.At(x, y));
        sum += l;
        sq += l * l;
        ++n;
      }
    double mean = sum / n, dev = std::sqrt(std::max(0.0, sq / n - mean * mean));
    EXPECT_LE(mean, a.maxMean) << a.file << " area at " << a.left << "," << a.top;
    EXPECT_LE(dev, a.maxDeviation) << a.file << " area at " << a.left << "," << a.top;
  }
}

// Level 2's bands slide at their own rates; they show it only if each has something across its
// rows to slide (a band whose rows are flat looks still at any speed), and they wrap at the tile.
TEST(Pictures, LevelTwoBandsVaryAlongEveryRow) {
  const Picture& p = Decode("data5.ruk");
  for (int t = 1; t <= 20; ++t) {
    double spread = 0;
    for (int y = 224; y < 256; ++y) {
      double sum = 0, sq = 0;
      for (int x = 32 * (t - 1); x < 32 * t; ++x) {
        float l = Luma(p.At(x, y));
        sum += l;
        sq += l * l;
      }
      spread += std::sqrt(std::max(0.0, sq / 32 - (sum / 32) * (sum / 32))) / 32;
    }
    EXPECT_GE(spread, 2.0) << "tile " << t << " hardly varies along its rows";
  }
}

// The player's ship must stand out wherever it flies: its mean luma lies well away from the
// mean of every 32-row band of every level's background (it flies from the top to the ground).
TEST(Pictures, TheShipStandsOutFromEveryBand) {
  auto mean = [](const Picture& p, int left, int top, int w, int h, bool opaqueOnly) {
    double sum = 0;
    int n = 0;
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x)
        if (!opaqueOnly || p.At(x, y) != RGB(0, 0, 0)) {
          sum += Luma(p.At(x, y));
          ++n;
        }
    return sum / std::max(1, n);
  };
  const double ship = mean(Decode("data5.ruk"), 0, 0, 48, 32, true);
  for (int band = 0; band < 20; ++band) {
    const char* upper = band < 10 ? "data7.ruk" : "data8.ruk";
    const double levelOne = mean(Decode(upper), 0, 32 * (band % 10), 640, 32, false);
    const double levelTwo = mean(Decode("data5.ruk"), 32 * band, 224, 32, 32, false);
    EXPECT_GE(std::fabs(ship - levelOne), 40) << "levels 1 and 3, band " << band;
    EXPECT_GE(std::fabs(ship - levelTwo), 40) << "level 2, band " << band;
  }
}

// The ship is the brightest and most saturated thing in play: above every enemy in mean luma
// and in mean saturation (of each one's first frame).
TEST(Pictures, TheShipOutshinesEveryEnemy) {
  struct Figures {
    double luma = 0, saturation = 0;
  };
  auto figures = [](int frame) {
    Figures f;
    int n = 0;
    for (const Registered& r : RegisteredFrames()) {
      if (r.number != frame) continue;
      const Picture& p = Decode(r.file);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          COLORREF c = p.At(x, y);
          if (c == RGB(0, 0, 0)) continue;
          const int hi = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
          const int lo = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
          f.luma += Luma(c);
          f.saturation += static_cast<double>(hi - lo) / hi;
          ++n;
        }
    }
    f.luma /= std::max(1, n);
    f.saturation /= std::max(1, n);
    return f;
  };
  ASSERT_FALSE(RegisteredFrames().empty()) << StartUpFailure();
  const Figures ship = figures(0);
  // The fighter, the drone, the city attacker, the jammer, the splitter and the splinter.
  for (int enemy : {4, 21, 33, 56, 59, 60}) {
    const Figures e = figures(enemy);
    EXPECT_GT(ship.luma, e.luma) << "frame " << enemy;
    EXPECT_GT(ship.saturation, e.saturation) << "frame " << enemy;
  }
}

// Message lines are stacked at the small font's 14-pixel pitch: its ink must leave clear rows
// between one line and the next.
TEST(Pictures, StackedLinesOfTheSmallFontStayApart) {
  const Picture& p = Decode("data6.ruk");
  ASSERT_FALSE(RegisteredGlyphs(0).empty());
  int top = 14, bottom = -1;
  for (const Registered& g : RegisteredGlyphs(0))
    for (int y = g.top; y < g.bottom; ++y)
      for (int x = g.left; x < g.right; ++x)
        if (p.At(x, y) != RGB(0, 0, 0)) {
          top = std::min(top, y - g.top);
          bottom = std::max(bottom, y - g.top);
        }
  EXPECT_GE(14 + top - bottom - 1, 2) << "ink from row " << top << " to row " << bottom;
}

TEST(Resources, PaletteIsA640x480PackedDibWithTheGamePalette) {
  RegisterEmbeddedResources();
  HRSRC r = FindResourceA(nullptr, "PALETTE", RT_BITMAP);
  ASSERT_NE(r, nullptr);
  const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, r)));
  ASSERT_NE(p, nullptr);
  const DWORD size = SizeofResource(nullptr, r);
  // The header, 256 entries of 4 bytes and one byte per pixel; 640 is a multiple of 4, so the rows
  // need no padding.
  ASSERT_GE(size, 40u + 1024u + 640u * 480u);
  std::vector<uint8_t> dib(p, p + size);
  // Offsets are 14 lower than in the picture files, as there is no file header: the bit depth is
  // at 14 here and at 28 there.
  EXPECT_EQ(Le32(dib, 0), 40u);
  EXPECT_EQ(Le32(dib, 4), 640u);
  EXPECT_EQ(Le32(dib, 8), 480u);
  EXPECT_EQ(Le16(dib, 12), 1);
  EXPECT_EQ(Le16(dib, 14), 8);
  EXPECT_EQ(Le32(dib, 32), 256u);
  EXPECT_EQ(GamePalette(), BmpColorTable(ReadBytes(GamePath("data5.ruk"))));
  // Without LR_LOADFROMFILE the name is looked up among the resources, so this checks that the
  // loader can decode the same data.
  HBITMAP bmp =
      static_cast<HBITMAP>(LoadImageA(nullptr, "PALETTE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(bmp, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObjectA(bmp, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 640);
  EXPECT_EQ(bm.bmHeight, 480);
  DeleteObject(bmp);
}
