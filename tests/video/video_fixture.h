#pragma once
// A display like the one start-up builds, on the headless device, and small pictures to load.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "platform/device/headless.h"
#include "platform/display_objects.h"
#include "platform/platform.h"
#include "test_files.h"
#include "video/background.h"
#include "video/bitmap_load.h"
#include "video/display.h"
#include "video/sprites.h"

namespace vtest {

// An 8-bit picture: palette entries as (red, green, blue) and pixels top row first.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<PALETTEENTRY> colours;  // up to 256
  std::vector<uint8_t> pixels;        // width x height

  uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The test palette: entry 0 black, entry i (i > 0) = (i, i / 2, 255 - i); no other entry is
// black, and every entry is distinct, so pictures drawn in it keep their pixel values.
inline std::vector<PALETTEENTRY> TestColours() {
  std::vector<PALETTEENTRY> colours(256);
  for (int i = 1; i < 256; ++i) {
    colours[i] =
        PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), 0};
  }
  return colours;
}

inline Picture MakePicture(int32_t width, int32_t height, uint8_t fill = 0) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.colours = TestColours();
  picture.pixels.assign(static_cast<size_t>(width) * height, fill);
  return picture;
}

// The picture as an uncompressed 8-bit BMP, ready to write or to spoil.
inline testsupport::BmpBuilder Bmp(const Picture& picture) {
  return testsupport::BmpBuilder::Picture8(
      picture.width, picture.height, picture.colours, [&picture](int32_t x, int32_t y) {
        return picture.pixels[static_cast<size_t>(y) * picture.width + x];
      });
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
}

// A pixel value of a surface, read through the platform's own accessors.
inline uint8_t Pixel(IDirectDrawSurface* surface, int32_t x, int32_t y) {
  return platform::Impl(surface)
      ->Pixels()[static_cast<size_t>(y) * platform::Impl(surface)->Pitch() + x];
}

// Every test gets a fresh headless device, a display as start-up leaves it (without images)
// and a folder of its own for picture files.
class VideoTest : public ::testing::Test {
 protected:
  HeadlessDevice dev;
  testsupport::TempDir files;
  std::filesystem::path folder = files.Path();

  void SetUp() override {
    SetDevice(&dev);
    ResetVideoGlobals();

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "VortaneVideoTest";
    RegisterClassA(&windowClass);
    DisplayState.Window = CreateWindowExA(0, "VortaneVideoTest", "VortaneVideoTest", WS_POPUP, 0, 0,
                                          640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(DisplayState.Window, nullptr);
    ASSERT_EQ(DirectDrawCreate(nullptr, &DisplayState.DirectDraw, nullptr), DD_OK);
    IDirectDraw* dd = DisplayState.DirectDraw;
    ASSERT_EQ(dd->SetCooperativeLevel(DisplayState.Window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
              DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC desc = {};
    desc.dwSize = 108;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    ASSERT_EQ(dd->CreateSurface(&desc, &DisplayState.Primary, nullptr), DD_OK);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    ASSERT_EQ(DisplayState.Primary->GetAttachedSurface(&caps, &DisplayState.BackBuffer), DD_OK);
    DDSURFACEDESC strip = {};
    strip.dwSize = 108;
    strip.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    strip.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    strip.dwWidth = 630;
    strip.dwHeight = 42;
    ASSERT_EQ(dd->CreateSurface(&strip, &DisplayState.MessageStrip, nullptr), DD_OK);
    DDCOLORKEY key = {0, 0};
    DisplayState.MessageStrip->SetColorKey(DDCKEY_SRCBLT, &key);
    SetClipRegion(0, 0, 0, 640, 448);
    SetClipRegion(1, 120, 448, 520, 480);
  }

  void TearDown() override {
    SetDevice(nullptr);  // frees every display object
    ResetVideoGlobals();
  }

  static void ResetVideoGlobals() {
    DisplayState = {};
    for (ImageRect& r : SpriteFrame) r = {};
    for (auto& font : FontGlyph)
      for (ImageRect& r : font) r = {};
    for (ImageRect& r : BkgTile) r = {};
    BkgBuffer = nullptr;
    WorldTilesX = WorldTilesY = 0;
    ScrollX = ScrollY = ScrollAccX = ScrollAccY = 0;
    for (int32_t r = 0; r < BkgRows; ++r) RowRate[r] = RowAcc[r] = RowOffset[r] = 0;
  }

  // Writes the picture as a BMP file in the test's folder; returns a name that stays valid for
  // the test (image slots keep names by reference).
  const char* SavePicture(const std::string& name, const Picture& picture) {
    names_.push_back((folder / name).string());
    WriteFile(names_.back(), Bmp(picture).File());
    return names_.back().c_str();
  }
  const char* PathFor(const std::string& name) {
    names_.push_back((folder / name).string());
    return names_.back().c_str();
  }

  // The test palette as the display palette, from a small picture file.
  void UseTestPalette() {
    ASSERT_EQ(SetDisplayPalette(SavePicture("palette.bmp", MakePicture(4, 4))), 1);
  }

  static void Fill(IDirectDrawSurface* surface, uint8_t value) {
    DDBLTFX fx = {};
    fx.dwSize = 100;
    fx.dwFillColor = value;
    ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  }
  // The visible page as the device last showed it.
  uint8_t Shown(int32_t x, int32_t y) const {
    return dev.LatestPage()[static_cast<size_t>(y) * 640 + x];
  }

 private:
  std::deque<std::string> names_;  // a deque keeps every c_str() valid as it grows
};

}  // namespace vtest
