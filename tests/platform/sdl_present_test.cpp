#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "platform/device/sdl.h"

// How many of the pixels differ from what the window must show: the page under the palette,
// nearest pixel at the page's place, black around it (the first few are failures).
int CountWrong(const std::vector<uint32_t>& px, int w, int h, int scale,
               const std::vector<uint8_t>& page, const PALETTEENTRY* pal, const std::string& what,
               bool report) {
  int x0, y0, pw, ph;
  SdlDevice::PageRect(w, h, scale, &x0, &y0, &pw, &ph);
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t want = 0;
      if (x >= x0 && x < x0 + pw && y >= y0 && y < y0 + ph) {
        int sx = static_cast<int>((2 * int64_t{x - x0} + 1) * 640 / (2 * int64_t{pw}));
        int sy = static_cast<int>((2 * int64_t{y - y0} + 1) * 480 / (2 * int64_t{ph}));
        const PALETTEENTRY& e = pal[page[sy * 640 + sx]];
        want = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
      }
      if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != want && wrong++ < 3 && report) {
        ADD_FAILURE() << what << ": " << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
  return wrong;
}

namespace {

void ExpectShows(SdlDevice* dev, const std::vector<uint8_t>& page, const PALETTEENTRY* pal,
                 const std::string& what) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(dev->ReadPixels(&px, &w, &h)) << what;
  CountWrong(px, w, h, dev->Scale(), page, pal, what, true);
}

// Both ways to the screen, at a whole scale and at a fitted one: the first frame, a frame
// where some rows changed, one where only the palette did, and an unchanged one all show
// exactly the page.
TEST(SdlPresent, EveryPathShowsEveryFrameExactly) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  struct Case {
    const char* path;
    bool fullscreen;
    int scale;
  };
  const Case cases[] = {{"surface", false, 2},
                        {"surface", true, SdlDevice::kScaleFit},
                        {"texture", false, 2},
                        {"texture", true, SdlDevice::kScaleFit}};
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    setenv("VORTANE_PRESENT", c.path, 1);
    SdlOptions options;
    options.fullscreen = c.fullscreen;
    options.scale = c.scale;
    options.sound = false;
    SdlDevice dev(options);
    ASSERT_TRUE(dev.Init()) << dev.Error();
    EXPECT_STREQ(dev.PresentPath(), c.path);
    std::string what = std::string(c.path) + (c.fullscreen ? " full screen" : " window");
    std::vector<uint8_t> page(640 * 480);
    for (auto& p : page) p = static_cast<uint8_t>(rng());
    PALETTEENTRY pal[256];
    for (auto& e : pal) {
      e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
           0};
    }
    dev.Present(page.data(), 640, pal, false);
    ExpectShows(&dev, page, pal, what + ", first frame");
    for (int y = 100; y < 140; ++y) page[y * 640 + 320] ^= 0x55;
    page[479 * 640] ^= 1;
    dev.Present(page.data(), 640, pal, true);
    ExpectShows(&dev, page, pal, what + ", some rows");
    pal[page[0]].peGreen ^= 0xFF;
    dev.Present(page.data(), 640, pal, true);
    ExpectShows(&dev, page, pal, what + ", palette");
    dev.Present(page.data(), 640, pal, false);
    ExpectShows(&dev, page, pal, what + ", unchanged");
  }
  unsetenv("VORTANE_PRESENT");
}

}  // namespace
