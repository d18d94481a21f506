// The background: scroll arithmetic with its per-row slide and wraps, painting and banded
// drawing, and a buffer that cannot be made.

#include "video/background.h"

#include "platform/display_objects.h"
#include "shell/wndproc.h"
#include "video_fixture.h"

namespace {

using vtest::MakePicture;
using vtest::Picture;
using vtest::Pixel;
using vtest::VideoTest;

class BackgroundTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // At 32 pixels a tile this world is 6400 by 640 pixels, the limits at which the tests expect
    // ScrollX and ScrollY to wrap.
    WorldTilesX = 200;
    WorldTilesY = 20;
    // Cleared here so that a 1 found later must come from the test's own InitBkg.
    FatalPending = 0;
  }
  void SetRate(int32_t rate) {
    for (int32_t r = 0; r < 640; ++r) RowRate[r] = rate;
  }
};

// A call adds the rate to a row's accumulator for each whole pixel scrolled, and 32 there make one
// pixel of offset. Exactly 32 still waits: at rate 16 the sums run 16, 32, then 48, which gives
// one pixel and leaves 16. At 5 pixels a call, 80 gives two and leaves 16.
TEST_F(BackgroundTest, RowsSlideByTheirRate) {
  struct Case {
    const char* what;
    int32_t rate;
    int32_t dx;                                             // per call
    std::vector<std::pair<int32_t, int32_t>> accAndOffset;  // after each call
  } cases[] = {
      {"rate 32: 2 pixels every second pixel", 32, 32, {{32, 0}, {0, 2}, {32, 2}, {0, 4}}},
      {"rate 16: 32 waits", 16, 32, {{16, 0}, {32, 0}, {16, 1}, {32, 1}, {16, 2}}},
      {"rate 0 never moves", 0, 32, {{0, 0}, {0, 0}, {0, 0}}},
      {"leftward, rate 32", 32, -32, {{-32, 0}, {0, 638}, {-32, 638}, {0, 636}}},
      {"several pixels in one call", 16, 5 * 32, {{16, 2}, {0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRate(c.rate);
    ScrollX = ScrollAccX = 0;
    for (int32_t r = 0; r < BkgRows; ++r) RowAcc[r] = RowOffset[r] = 0;
    for (size_t call = 0; call < c.accAndOffset.size(); ++call) {
      ScrollBkg(0, c.dx, 0);
      // Row 639 is the last one given a rate, so a loop that stops short shows here.
      EXPECT_EQ(RowAcc[639], c.accAndOffset[call].first) << "call " << call;
      EXPECT_EQ(RowOffset[639], c.accAndOffset[call].second) << "call " << call;
    }
  }
}

TEST_F(BackgroundTest, PositionsWrap) {
  // A row at 639 moving 2 comes to 1; a row at 0 moving back 1 comes to 639.
  RowRate[0] = 64;
  RowOffset[0] = 639;
  ScrollX = 6399;
  ScrollBkg(0, 32, 0);
  EXPECT_EQ(RowOffset[0], 1);
  EXPECT_EQ(ScrollX, 0);
  RowRate[1] = 32;
  // Moving back 32 alone would only wait at -32; the -1 already there makes -33, one pixel back
  // with -1 left.
  RowAcc[1] = -1;
  RowOffset[1] = 0;
  ScrollBkg(0, -32, 0);
  EXPECT_EQ(RowOffset[1], 639);
  EXPECT_EQ(RowAcc[1], -1);
  EXPECT_EQ(ScrollX, 6399);
  // Vertically, within the world's height.
  ScrollY = 639;
  ScrollBkg(0, 0, 32);
  EXPECT_EQ(ScrollY, 0);
}

// Two calls of 20 make 40: one pixel of 32 and 8 left. Then 8 - 50 = -42, one pixel back and -10
// left; the remainder keeps its sign.
TEST_F(BackgroundTest, PartialPixelsWait) {
  ScrollX = 100;
  ScrollBkg(0, 20, 0);
  EXPECT_EQ(ScrollX, 100);
  ScrollBkg(0, 20, 0);
  EXPECT_EQ(ScrollX, 101);
  EXPECT_EQ(ScrollAccX, 8);
  ScrollBkg(0, -50, 0);
  EXPECT_EQ(ScrollX, 100);
  EXPECT_EQ(ScrollAccX, -10);
}

// InitBkg starts the camera at 32, 32 and keeps the remainder in ScrollAccX. Going back 32 pixels
// is -1024 units; with 20 pending it is -1004, only 31 whole pixels, so ScrollX stops at 1. Rows
// at rate 32 then slide back 31 to 609, and those at rate 16 slide back 15 to 625.
TEST_F(BackgroundTest, LevelStartBringsTheCameraToTheOrigin) {
  struct Case {
    const char* what;
    int32_t pendingX;
    int32_t scrollX, offsetRate32, offsetRate16;
  } cases[] = {
      {"nothing pending", 0, 0, 608, 624},
      {"+20 pending from the last level: one pixel short", 20, 1, 609, 625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScrollAccX = c.pendingX;
    ScrollAccY = 0;
    InitBkg();
    ASSERT_NE(BkgBuffer, nullptr);
    EXPECT_EQ(ScrollX, 32);
    EXPECT_EQ(ScrollY, 32);
    for (int32_t r = 0; r < 640; ++r) RowRate[r] = r < 240 ? 32 : r < 540 ? 16 : 0;
    SetBkgX(0, 0);
    SetBkgY(0, 0);
    EXPECT_EQ(ScrollX, c.scrollX);
    EXPECT_EQ(ScrollY, 0);
    EXPECT_EQ(RowOffset[0], c.offsetRate32);
    EXPECT_EQ(RowOffset[300], c.offsetRate16);
    EXPECT_EQ(RowOffset[600], 0);
    FreeBkg();
    EXPECT_EQ(BkgBuffer, nullptr);
  }
}

// The buffer's pixel at (x, y), as painted by the tests below.
uint8_t BufferPixel(int32_t x, int32_t y) {
  // Values run from 1 to 250, so a painted pixel is never mistaken for the 0 the back buffer is
  // cleared to.
  return static_cast<uint8_t>(1 + (3 * x + 7 * y) % 250);
}

// The buffer is 1280 wide, twice the screen, so a row read from offset 639 ends at column 1278 and
// needs no wrap.
TEST_F(BackgroundTest, DrawBkgShowsEachRowFromItsOffset) {
  InitBkg();
  ASSERT_NE(BkgBuffer, nullptr);
  for (int32_t y = 0; y < 640; ++y)
    for (int32_t x = 0; x < 1280; ++x)
      platform::Impl(BkgBuffer)->Pixels()[y * platform::Impl(BkgBuffer)->Pitch() + x] =
          BufferPixel(x, y);
  struct Case {
    const char* what;
    int32_t scrollY;
    int32_t (*offset)(int32_t row);
  } cases[] = {
      {"one offset for all rows", 0, [](int32_t) { return 17; }},
      {"bands of 32 rows", 190, [](int32_t r) { return (r / 32) * 40 % 640; }},
      {"every row its own", 77, [](int32_t r) { return (r * 13) % 640; }},
      {"offsets at the far end", 10, [](int32_t r) { return r < 200 ? 639 : 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScrollY = c.scrollY;
    for (int32_t r = 0; r < 640; ++r) RowOffset[r] = c.offset(r);
    Fill(DisplayState.BackBuffer, 0);
    DrawBkg();
    for (int32_t y = 0; y < 480; ++y) {
      const int32_t row = ScrollY + y;
      for (int32_t x = 0; x < 640; ++x) {
        // Only the top 450 screen rows belong to the background. With ScrollY 190 they end at row
        // 639, and testing y first keeps the lookup from going past the 640 offsets.
        uint8_t want = y < 450 ? BufferPixel(RowOffset[row] + x, row) : 0;
        ASSERT_EQ(Pixel(DisplayState.BackBuffer, x, y), want) << x << ", " << y;
      }
    }
  }
}

TEST_F(BackgroundTest, PlaceTileWrapsColumnsEvery40Cells) {
  InitBkg();
  ASSERT_NE(BkgBuffer, nullptr);
  UseTestPalette();
  ASSERT_EQ(LoadImageSlot(1, SavePicture("tiles.bmp", MakePicture(64, 32, 45))), 1);
  RegisterTile(3, 1, 32, 0, 64, 32);
  Fill(BkgBuffer, 0);
  PlaceTile(0, 41, 21, 3);  // column 41 is column 1, row 21 is row 1
  // Cell 1, 1 covers pixels 32 to 63 both ways; the zeros beside it show that nothing spills into
  // its neighbours.
  EXPECT_EQ(Pixel(BkgBuffer, 32, 32), 45);
  EXPECT_EQ(Pixel(BkgBuffer, 63, 63), 45);
  EXPECT_EQ(Pixel(BkgBuffer, 31, 32), 0);
  EXPECT_EQ(Pixel(BkgBuffer, 64, 32), 0);
  EXPECT_EQ(Pixel(BkgBuffer, 32, 0), 0);
}

TEST_F(BackgroundTest, ALossEndsTheBackgroundForThisFrameAndALostBufferIsRepainted) {
  InitBkg();
  ASSERT_NE(BkgBuffer, nullptr);
  UseTestPalette();
  ASSERT_EQ(LoadImageSlot(1, SavePicture("tiles.bmp", MakePicture(32, 32, 45))), 1);
  RegisterTile(1, 1, 0, 0, 32, 32);
  // The 200 columns share 40 columns of the buffer, so each cell is painted five times and none
  // stays empty.
  for (int32_t c = 0; c < 200; ++c)
    for (int32_t r = 0; r < 20; ++r) PlaceTile(0, c, r, 1);
  // A lost back buffer: the surfaces are restored and the background waits for the next frame.
  platform::Impl(DisplayState.BackBuffer)->MarkLost();
  DrawBkg();
  EXPECT_EQ(DisplayState.BackBuffer->IsLost(), DD_OK);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 5, 5), 0);
  DrawBkg();
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 5, 5), 45);
  // Everything lost, the background buffer too: it is painted again from its tiles, and this
  // frame's background is still given up.
  dev.LoseSurfacesNow();
  DrawBkg();
  EXPECT_EQ(BkgBuffer->IsLost(), DD_OK);
  EXPECT_EQ(DisplayState.Slots[1].Surface->IsLost(), DD_OK);
  EXPECT_EQ(Pixel(BkgBuffer, 1279, 639), 45);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 639, 449), 0);
  DrawBkg();
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 639, 449), 45);
  // A restore that fails leaves the buffer lost; the next frame tries again.
  dev.LoseSurfacesNow(1);
  DrawBkg();
  EXPECT_EQ(BkgBuffer->IsLost(), DDERR_SURFACELOST);
  DrawBkg();
  EXPECT_EQ(BkgBuffer->IsLost(), DD_OK);
  EXPECT_EQ(Pixel(BkgBuffer, 0, 0), 45);
}

TEST_F(BackgroundTest, NoBufferEndsTheGameAndNothingIsDrawnFromIt) {
  WorldTilesY = 1000;  // a buffer the display cannot make
  // Marks in the row tables, to show that InitBkg clears them even when it gets no buffer.
  RowAcc[5] = 9;
  RowOffset[5] = 9;
  InitBkg();
  EXPECT_EQ(BkgBuffer, nullptr);
  ASSERT_FALSE(dev.MessageBoxes().empty());
  EXPECT_EQ(dev.MessageBoxes()[0].text, "ERROR: Not enough memory in InitBkg Buffer!!!");
  EXPECT_EQ(dev.MessageBoxes()[0].caption, "Vortane");
  EXPECT_EQ(FatalPending, 1);
  EXPECT_EQ(RowAcc[5], 0);
  EXPECT_EQ(RowOffset[5], 0);
  Fill(DisplayState.BackBuffer, 3);
  // With BkgBuffer null these three calls must leave the screen alone, so the 3 painted above
  // stays.
  PlaceTile(0, 0, 0, 100);
  DrawBkg();
  FreeBkg();
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 0, 0), 3);
}

}  // namespace
