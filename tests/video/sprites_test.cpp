// Frame, glyph and tile records and the colour-keyed blits, clipped and unclipped.

#include "video/sprites.h"

#include "shell/wndproc.h"
#include "video_fixture.h"

namespace {

using vtest::MakePicture;
using vtest::Picture;
using vtest::Pixel;
using vtest::VideoTest;

constexpr uint8_t Backdrop = 251;

// Source pixel of the test frame: never 0 (the key) unless the frame has holes.
uint8_t FramePixel(int32_t x, int32_t y) {
  return static_cast<uint8_t>(1 + (5 * x + 3 * y) % 200);
}

class SpritesTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    UseTestPalette();
    // Slot 1: a 32 x 32 frame at (10, 20) of a 64 x 64 sheet, with a key-coloured hole at its
    // source pixel (3, 4); slot 2: a 14 x 14 glyph filled with 88.
    Picture sheet = MakePicture(64, 64, 250);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) sheet.At(10 + x, 20 + y) = FramePixel(x, y);
    sheet.At(13, 24) = 0;
    ASSERT_EQ(LoadImageSlot(1, SavePicture("sheet.bmp", sheet)), 1);
    ASSERT_EQ(LoadImageSlot(2, SavePicture("font.bmp", MakePicture(28, 14, 88))), 1);
    RegisterFrame(4, 1, 10, 20, 42, 52);
    RegisterGlyph(0, 16, 2, 0, 0, 14, 14);
    Fill(DisplayState.BackBuffer, Backdrop);
    FatalPending = 0;
    FatalText = nullptr;
  }

  // The whole back buffer against frame 4 drawn at (x, y) and cut to [left, right) x [top,
  // bottom): inside, the frame's pixel (the backdrop at its hole); outside, the backdrop.
  void ExpectFrameAt(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
    IDirectDrawSurface* back = DisplayState.BackBuffer;
    for (int32_t dy = 0; dy < 480; ++dy) {
      for (int32_t dx = 0; dx < 640; ++dx) {
        const int32_t sx = dx - x;
        const int32_t sy = dy - y;
        uint8_t want = Backdrop;
        if (dx >= left && dx < right && dy >= top && dy < bottom && sx >= 0 && sx < 32 && sy >= 0 &&
            sy < 32 && !(sx == 3 && sy == 4)) {
          want = FramePixel(sx, sy);
        }
        ASSERT_EQ(Pixel(back, dx, dy), want) << "at " << dx << ", " << dy;
      }
    }
  }
};

TEST_F(SpritesTest, RegistrationKeepsTheSlotsSurfaceAndRectangle) {
  EXPECT_EQ(SpriteFrame[4].Surface, DisplayState.Slots[1].Surface);
  EXPECT_EQ(SpriteFrame[4].Right - SpriteFrame[4].Left, 32);
  EXPECT_EQ(FontGlyph[0][16].Surface, DisplayState.Slots[2].Surface);
  RegisterTile(100, 1, 0, 0, 64, 32);
  EXPECT_EQ(BkgTile[100].Surface, DisplayState.Slots[1].Surface);
  EXPECT_EQ(BkgTile[100].Bottom, 32);
}

TEST_F(SpritesTest, DrawFrameIsColourKeyedAndUnclipped) {
  DrawFrame(4, 300, 200);
  ExpectFrameAt(300, 200, 0, 0, 640, 480);
  // The status strip is drawn unclipped below the play area.
  Fill(DisplayState.BackBuffer, Backdrop);
  DrawFrame(4, 0, 448);
  ExpectFrameAt(0, 448, 0, 0, 640, 480);
}

TEST_F(SpritesTest, ClippedFrameShowsThePartInsideTheRegion) {
  struct Case {
    const char* what;
    int32_t x, y;
  } cases[] = {
      {"left edge: source columns 10..31 at x 0", -10, 100},
      {"bottom edge: top 18 rows at y 430", 200, 430},
      {"exactly above the strip: whole", 200, 448 - 32},
      {"right edge", 620, 50},
      {"top-left corner", -5, -7},
      {"wholly inside: as DrawFrame", 300, 200},
      {"at the strip: nothing", 200, 448},
      {"beyond the right edge: nothing", 640, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(DisplayState.BackBuffer, Backdrop);
    DrawFrameClipped(4, c.x, c.y, 0);
    ExpectFrameAt(c.x, c.y, 0, 0, 640, 448);
  }
  // The radar's region.
  Fill(DisplayState.BackBuffer, Backdrop);
  DrawFrameClipped(4, 500, 460, 1);
  ExpectFrameAt(500, 460, 120, 448, 520, 480);
}

TEST_F(SpritesTest, DrawGlyphPutsTheGlyphAt) {
  DrawGlyph(0, 16, 18, 457);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 18, 457), 88);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 31, 470), 88);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 32, 457), Backdrop);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 17, 457), Backdrop);
}

TEST_F(SpritesTest, RecordsNeverRegisteredOrOutsideTheTablesDrawNothing) {
  DrawFrame(19, 100, 100);
  DrawFrameClipped(20, -3, 100, 0);
  DrawFrame(-1, 100, 100);
  DrawFrame(SpriteFrameCount, 100, 100);
  DrawGlyph(0, 90, 100, 100);
  DrawGlyph(0, -1, 100, 100);
  DrawGlyph(0, GlyphsPerFont, 100, 100);
  DrawGlyph(FontCount, 16, 100, 100);
  DrawFrameClipped(4, 100, 100, ClipRegionCount);
  ExpectFrameAt(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(FatalPending, 0);
}

TEST_F(SpritesTest, ALostSurfaceIsFatalOnlyForDrawFrame) {
  dev.LoseSurfacesNow();
  DrawFrameClipped(4, 10, 10, 0);
  EXPECT_EQ(FatalPending, 0);
  EXPECT_EQ(DisplayState.Primary->IsLost(), DD_OK);  // restored
  dev.LoseSurfacesNow();
  DrawGlyph(0, 16, 10, 10);
  EXPECT_EQ(FatalPending, 0);
  EXPECT_EQ(DisplayState.Slots[1].Surface->IsLost(), DD_OK);
  dev.LoseSurfacesNow();
  DrawFrame(4, 10, 10);
  EXPECT_EQ(FatalPending, 1);
  EXPECT_STREQ(FatalText, "Surface Lost");
  EXPECT_EQ(DisplayState.Primary->IsLost(), DD_OK);
}

TEST_F(SpritesTest, BusyBlitterCostsTheFrameWithoutRetry) {
  dev.SetBlitterBusy(1);
  DrawFrame(4, 300, 200);
  ExpectFrameAt(0, 0, 0, 0, 0, 0);
  DrawFrame(4, 300, 200);
  ExpectFrameAt(300, 200, 0, 0, 640, 480);
}

}  // namespace
