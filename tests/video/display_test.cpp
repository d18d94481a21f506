// Display state: the lost-or-busy rule, recovery after a surface loss, whole-screen copies.

#include "video/display.h"

#include <algorithm>
#include <cstring>

#include "video/bitmap_load.h"
#include "video_fixture.h"

namespace {

using vtest::MakePicture;
using vtest::Picture;
using vtest::Pixel;
using vtest::VideoTest;

// A 640 x 480 picture whose pixels tell their position, never the key value 0.
Picture ScreenPicture(int32_t seed) {
  Picture picture = MakePicture(640, 480);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      picture.At(x, y) = static_cast<uint8_t>(1 + (x + 3 * y + seed) % 250);
  return picture;
}

bool SurfaceHolds(IDirectDrawSurface* surface, const Picture& picture) {
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      if (Pixel(surface, x, y) != picture.pixels[static_cast<size_t>(y) * picture.width + x])
        return false;
  return true;
}

bool PageHolds(const HeadlessDevice& dev, const Picture& picture) {
  return std::equal(picture.pixels.begin(), picture.pixels.end(), dev.LatestPage().begin());
}

class DisplayTest : public VideoTest {
 protected:
  // Sheets in slots 1 and 3 (slot 2 left empty), under the test palette.
  void LoadSheets() {
    UseTestPalette();
    sheet1 = MakePicture(40, 20, 11);
    sheet3 = MakePicture(24, 8, 33);
    sheet3.At(5, 5) = 200;
    ASSERT_EQ(LoadImageSlot(1, SavePicture("sheet1.bmp", sheet1)), 1);
    ASSERT_EQ(LoadImageSlot(3, SavePicture("sheet3.bmp", sheet3)), 1);
  }
  Picture sheet1;
  Picture sheet3;
};

TEST_F(DisplayTest, FlipThatMeetsALossRestoresAndReloadsWithoutFlipping) {
  LoadSheets();
  Fill(DisplayState.BackBuffer, 9);
  dev.LoseSurfacesNow();
  const uint64_t flips = dev.RefreshWaits();
  FlipPage();
  // The loss cost this flip: it is not issued again once the surfaces are back.
  EXPECT_EQ(dev.RefreshWaits(), flips);
  EXPECT_EQ(Shown(320, 240), 0);
  EXPECT_EQ(DisplayState.Primary->IsLost(), DD_OK);
  EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[1].Surface, sheet1));
  EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[3].Surface, sheet3));
  EXPECT_TRUE(dev.DebugLines().empty());
  // The next frame flips normally.
  Fill(DisplayState.BackBuffer, 9);
  FlipPage();
  EXPECT_EQ(dev.RefreshWaits(), flips + 1);
  EXPECT_EQ(Shown(320, 240), 9);
}

TEST_F(DisplayTest, PicturesComeBackInTheColoursTheyAreShownIn) {
  // A loss met on the title screen (its own palette in force) or after a fade (every colour
  // black) must not change the sheets' pixel values, which are drawn under the game palette;
  // the backdrop in slot 0 is matched under the palette last set, the one it is shown under.
  struct Case {
    const char* what;
    bool gamePalette;  // set after the title, as a new game does
    bool faded;
    bool backdropAsLoaded;
  } cases[] = {
      {"title palette in force", false, false, true},
      {"game palette after the title", true, false, false},
      {"faded game palette", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSheets();
    Picture title = ScreenPicture(0);
    std::reverse(title.colours.begin(), title.colours.end());  // every colour elsewhere
    ASSERT_EQ(ShowImageFile(SavePicture("title.bmp", title), 0), 1);
    if (c.gamePalette) UseTestPalette();
    PALETTEENTRY black[256] = {};
    if (c.faded) {
      ASSERT_EQ(DisplayState.Palette->SetEntries(0, 0, 256, black), DD_OK);
    }
    PALETTEENTRY before[256];
    DisplayState.Palette->GetEntries(0, 0, 256, before);
    dev.LoseSurfacesNow();
    EXPECT_EQ(RestoreSurfaces(), DD_OK);
    EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[1].Surface, sheet1));
    EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[3].Surface, sheet3));
    // Under the test palette the reversed table's colour of value p is found at 255 - p.
    Picture backdrop = title;
    if (!c.backdropAsLoaded) {
      for (uint8_t& p : backdrop.pixels) p = static_cast<uint8_t>(255 - p);
    }
    EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[0].Surface, backdrop));
    // The screen keeps the palette it had.
    PALETTEENTRY after[256];
    DisplayState.Palette->GetEntries(0, 0, 256, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  }
}

TEST_F(DisplayTest, FailedRestoreLeavesTheSlotsAsTheyAre) {
  LoadSheets();
  dev.LoseSurfacesNow(1);
  EXPECT_NE(RestoreSurfaces(), DD_OK);
  EXPECT_EQ(DisplayState.Slots[1].Surface->IsLost(), DDERR_SURFACELOST);
  // The next operation that meets the loss tries again.
  EXPECT_EQ(RestoreSurfaces(), DD_OK);
  EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[3].Surface, sheet3));
}

TEST_F(DisplayTest, PictureThatWillNotReloadOnlySaysSoAndLaterSlotsStillReload) {
  LoadSheets();
  std::filesystem::remove(DisplayState.Slots[1].FileName);
  dev.LoseSurfacesNow();
  EXPECT_EQ(RestoreSurfaces(), DD_OK);
  ASSERT_EQ(dev.DebugLines().size(), 1u);
  EXPECT_EQ(dev.DebugLines()[0], "handle is null\n");
  EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[3].Surface, sheet3));
}

TEST_F(DisplayTest, BusyBlitterIsWaitedFor) {
  ASSERT_EQ(ShowImageFile(SavePicture("title.bmp", ScreenPicture(0)), 0), 1);
  Picture shown = ScreenPicture(0);
  Fill(DisplayState.Slots[0].Surface, 5);
  dev.SetBlitterBusy(3);
  SaveScreen();
  EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[0].Surface, shown));
}

TEST_F(DisplayTest, SaveDrawSavedAndFlipShowsTheSamePicture) {
  Picture picture = ScreenPicture(7);
  ASSERT_EQ(ShowImageFile(SavePicture("title.bmp", picture), 0), 1);
  EXPECT_TRUE(PageHolds(dev, picture));
  Fill(DisplayState.Slots[0].Surface, 4);  // slot 0 must take the page, not keep the file
  Fill(DisplayState.BackBuffer, 8);
  SaveScreen();
  DrawSavedScreen();
  FlipPage();
  EXPECT_TRUE(PageHolds(dev, picture));
}

TEST_F(DisplayTest, ShowImageFileTakesThePicturesPaletteAndLeavesTheBackBuffer) {
  Picture picture = ScreenPicture(3);
  for (int i = 0; i < 256; ++i) picture.colours[i] = PALETTEENTRY{BYTE(255 - i), BYTE(i), 7, 0};
  Fill(DisplayState.BackBuffer, 6);
  ASSERT_EQ(ShowImageFile(SavePicture("credits.bmp", picture), 0), 1);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(DisplayState.SavedPalette[i].peRed, 255 - i);
    EXPECT_EQ(dev.LatestPalette()[i].peGreen, i);
  }
  EXPECT_TRUE(PageHolds(dev, picture));
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 100, 100), 6);
}

TEST_F(DisplayTest, ShowImageFileOfAMissingPicture) {
  ASSERT_EQ(ShowImageFile(SavePicture("title.bmp", ScreenPicture(1)), 0), 1);
  EXPECT_EQ(ShowImageFile(PathFor("nothere.ruk"), 0), 0);
  EXPECT_EQ(Shown(10, 10), 0);  // cleared before anything else
  EXPECT_EQ(DisplayState.Slots[0].Surface, nullptr);
  // The palette is the colour cube.
  const auto& shown = dev.LatestPalette();
  EXPECT_EQ(shown[255].peRed, 255);
  EXPECT_EQ(shown[255].peBlue, 255);
  EXPECT_EQ(shown[224].peRed, 255);
  EXPECT_EQ(shown[224].peGreen, 0);
  // Nothing to save from or draw: both leave the screen alone.
  SaveScreen();
  DrawSavedScreen();
}

TEST_F(DisplayTest, ClearScreenFillsTheVisiblePageOnly) {
  ASSERT_EQ(ShowImageFile(SavePicture("title.bmp", ScreenPicture(2)), 0), 1);
  Fill(DisplayState.BackBuffer, 3);
  ClearScreen();
  EXPECT_EQ(Shown(639, 479), 0);
  EXPECT_EQ(Pixel(DisplayState.Primary, 5, 5), 0);
  EXPECT_EQ(Pixel(DisplayState.BackBuffer, 5, 5), 3);
}

TEST_F(DisplayTest, ClearScreenOnALostPageRestoresOrGivesUp) {
  LoadSheets();
  dev.LoseSurfacesNow();
  ClearScreen();
  EXPECT_EQ(DisplayState.Primary->IsLost(), DD_OK);
  EXPECT_TRUE(SurfaceHolds(DisplayState.Slots[1].Surface, sheet1));
  // A page that cannot be brought back ends the clear instead of spinning on it.
  dev.LoseSurfacesNow(1000000);
  ClearScreen();
  EXPECT_EQ(DisplayState.Primary->IsLost(), DDERR_SURFACELOST);
}

}  // namespace
