/*
 * Checks RunFrame, which picks the work for the current GameMode, and above all the play frame.
 * That frame updates the objects in slot order, draws them by layer, frees the dead ones and flips
 * the page. The tests place objects whose update functions only log, spawn, die or end the game,
 * then look at the log, the object table and the columns of the test colour on the visible page.
 * Scroll is 0 throughout, so world and screen positions agree.
 */
#include "frontend/modes.h"

#include <vector>

#include "../shell/shell_test_support.h"
#include "video/background.h"

namespace shelltest {
namespace {

// A frame of the test's own: 20 x 10 pixels of colour 150 on a surface keyed on 0.
constexpr int32_t TestFrame = 250;
constexpr int32_t TestW = 20;
constexpr int32_t TestH = 10;
constexpr uint8_t TestColor = 150;

// Global because an update function is given nothing but its slot. SetUp empties the log.
std::vector<int32_t> UpdateLog;
int32_t SpawnsLeft = 0;

void LogUpdate(int32_t slot) {
  UpdateLog.push_back(slot);
}

// Creates two objects on its first update: the lowest free slot lies before it, the next after.
void SpawnTwice(int32_t slot) {
  UpdateLog.push_back(slot);
  // Column 6000 is far outside the 640-pixel view, so these objects are updated but not seen.
  for (; SpawnsLeft > 0; --SpawnsLeft) AllocObject(LogUpdate, 6000, 0, TestFrame, TestFrame);
}

void DieAtOnce(int32_t slot) {
  ObjectTable[slot].Dead = 1;
}

void EndTheGame(int32_t slot) {
  ObjectTable[slot].Dead = 1;
  GameMode = ModeStill;
}

class PlayFrameTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartGameShell();
    DDSURFACEDESC desc = {};
    // DirectDraw refuses a description whose dwSize is not set.
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = TestW;
    desc.dwHeight = TestH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(DisplayState.DirectDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = TestColor;
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // Colour 0 becomes transparent; the frame is filled with 150, so all of its pixels are drawn.
    DDCOLORKEY key = {0, 0};
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
    SpriteFrame[TestFrame] = ImageRect{surface, 0, 0, TestW, TestH};

    ClearObjects();
    // 200 tiles of 32 pixels give the width of 6400 that Place wraps to.
    WorldTilesX = 200;
    WorldTilesY = 20;
    WrapX = 1;
    WrapY = 0;
    ScrollX = 0;
    ScrollY = 0;
    Dying = 0;
    GameMode = ModePlay;
    UpdateLog.clear();
  }

  // Takes a screen position. With the world wrapping sideways, column -1 is stored as 6399 and has
  // to appear cut off at the left edge; sy is passed on as it is.
  int32_t Place(UpdateFn update, int32_t sx, int32_t sy, int32_t layer = 5) {
    int32_t slot = AllocObject(update, PosMod(sx, 6400), sy, TestFrame, TestFrame);
    ObjectTable[slot].Layer = layer;
    return slot;
  }

  // The columns of row y of the visible page that show the test colour.
  std::vector<int32_t> ColouredColumns(int32_t y) {
    std::vector<int32_t> out;
    for (int32_t x = 0; x < 640; ++x) {
      if (dev.LatestPage()[y * 640 + x] == TestColor) out.push_back(x);
    }
    return out;
  }

  IDirectDrawSurface* surface = nullptr;
};

std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (int32_t x = from; x < to; ++x) out.push_back(x);
  return out;
}

// The spawner sits in slot 3 with slot 2 free, so its two objects get slots 2 and 4. The pass is
// already beyond 2 but still reaches 4: the log reads 0, 1, 3, 4, and all five follow in the next
// frame.
TEST_F(PlayFrameTest, ObjectsCreatedAfterTheUpdaterActTheSameFrameThoseBeforeItTheNext) {
  Place(LogUpdate, 6000, 0);
  Place(LogUpdate, 6000, 0);
  Place(LogUpdate, 6000, 0);  // slot 2, freed below
  Place(SpawnTwice, 6000, 0);
  ObjectTable[2].InUse = 0;
  SpawnsLeft = 2;
  RunFrame();
  EXPECT_EQ(UpdateLog, (std::vector<int32_t>{0, 1, 3, 4}));
  UpdateLog.clear();
  RunFrame();
  EXPECT_EQ(UpdateLog, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(PlayFrameTest, FramesWhollyInsideAreDrawnWholePartlyInsideClippedOutsideNot) {
  struct Case {
    int32_t sx;
    std::vector<int32_t> columns;
  };
  // The frame is 20 wide: at -1 it covers columns 0 to 18, at -19 only column 0, at -20 none. On
  // the right, 620 is the last position that fits whole, as 620 + 20 = 640.
  const Case cases[] = {
      {0, Range(0, 20)},      {-1, Range(0, 19)},     {-19, Range(0, 1)},     {-20, {}},
      {620, Range(620, 640)}, {621, Range(621, 640)}, {639, Range(639, 640)}, {640, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sx);
    ClearObjects();
    FillBack(0);
    Place(LogUpdate, c.sx, 100);
    RunFrame();
    EXPECT_EQ(ColouredColumns(105), c.columns);
  }
  // Vertically: one row above the top is clipped; a frame ending on row 450 is drawn whole.
  ClearObjects();
  FillBack(0);
  Place(LogUpdate, 100, -1);
  Place(LogUpdate, 300, 440);
  RunFrame();
  // From -1 the ten rows reach down to row 8, so row 0 and row 8 are coloured and row 9 is not.
  EXPECT_EQ(ColouredColumns(0), Range(100, 120));
  EXPECT_EQ(ColouredColumns(8), Range(100, 120));
  EXPECT_EQ(ColouredColumns(9), std::vector<int32_t>{});
  EXPECT_EQ(ColouredColumns(440), Range(300, 320));
  EXPECT_EQ(ColouredColumns(447), Range(300, 320));
}

TEST_F(PlayFrameTest, OnlyFramesWhollyInsideTakeTheUnclippedBlit) {
  // The two blits differ on a lost surface: only the unclipped one calls it fatal.
  struct Case {
    int32_t sx, sy;
    int32_t fatal;
  };
  // (620, 440) ends exactly at 640 and 450 and counts as inside; one pixel further either way, 621
  // or 441, takes the clipped blit.
  const Case cases[] = {{0, 0, 1}, {620, 440, 1}, {-1, 0, 0}, {621, 100, 0}, {100, 441, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy);
    ClearObjects();
    // Reset for each case, or an error from the one before would be counted again.
    FatalPending = 0;
    Place(LogUpdate, c.sx, c.sy);
    dev.LoseSurfacesNow();
    RunFrame();
    EXPECT_EQ(FatalPending, c.fatal);
    if (c.fatal == 1) {
      EXPECT_STREQ(FatalText, "Surface Lost");
    }
  }
}

TEST_F(PlayFrameTest, TheShipIsHiddenWhileDyingAndLayersDrawBackToFront) {
  int32_t ship = Place(LogUpdate, 100, 100, 6);
  ObjectTable[ship].Kind = KindPlayer;
  Place(LogUpdate, 300, 100, 6);
  Dying = 1;
  FillBack(0);
  RunFrame();
  EXPECT_EQ(ColouredColumns(105), Range(300, 320));
  Dying = 0;
  FillBack(0);
  RunFrame();
  // Ship and second object are both drawn: 20 + 20 columns.
  EXPECT_EQ(ColouredColumns(105).size(), 40u);

  // A lower layer in a higher slot is covered by a higher layer in a lower slot.
  ClearObjects();
  SpriteFrame[TestFrame + 1] = ImageRect{DisplayState.Slots[1].Surface, 0, 0, TestW, TestH};
  int32_t top = Place(LogUpdate, 200, 200, 9);
  int32_t bottom = Place(LogUpdate, 200, 200, 0);
  ObjectTable[bottom].Frame = TestFrame + 1;  // colour 5 of the main sheet
  // Drawn in plain slot order, the lower layer would come last and cover the other, so this order
  // is what gives the pixel check its meaning.
  ASSERT_LT(top, bottom);
  FillBack(0);
  RunFrame();
  EXPECT_EQ(dev.LatestPage()[205 * 640 + 205], TestColor);
}

TEST_F(PlayFrameTest, DeadObjectsAreDrawnOnceMoreThenTheirSlotsAreFree) {
  int32_t slot = Place(DieAtOnce, 100, 100);
  FillBack(0);
  RunFrame();
  EXPECT_EQ(ColouredColumns(105), Range(100, 120));
  EXPECT_EQ(ObjectTable[slot].InUse, 0);
}

// The update marks the object dead and leaves play mode in one call. The rest of the frame is
// skipped, so the slot stays in use with Dead set.
TEST_F(PlayFrameTest, AFrameThatEndsTheGameDrawsRemovesAndFlipsNothing) {
  int32_t slot = Place(EndTheGame, 100, 100);
  uint64_t presents = dev.PresentCount();
  RunFrame();
  EXPECT_EQ(GameMode, ModeStill);
  EXPECT_EQ(dev.PresentCount(), presents);
  EXPECT_EQ(ObjectTable[slot].InUse, 1);
  EXPECT_EQ(ObjectTable[slot].Dead, 1);
}

TEST_F(PlayFrameTest, RunFrameIsNeverNestedAndUnknownModesRunNothing) {
  GameMode = ModeMenu;
  // The key flag works as a probe: a menu frame uses it up, so a flag still set means that no menu
  // frame ran.
  InputFlags.KeyDown = 1;
  uint64_t presents = dev.PresentCount();
  InFrame = 1;
  RunFrame();
  EXPECT_EQ(InputFlags.KeyDown, 1);
  // The refused call must leave InFrame alone, since it belongs to the frame still running.
  EXPECT_EQ(InFrame, 1);
  EXPECT_EQ(dev.PresentCount(), presents);
  InFrame = 0;
  GameMode = 7;
  RunFrame();
  EXPECT_EQ(dev.PresentCount(), presents);
  GameMode = ModeMenu;
  RunFrame();  // the menu frame takes the key
  EXPECT_EQ(InputFlags.KeyDown, 0);
  EXPECT_EQ(InFrame, 0);
}

}  // namespace
}  // namespace shelltest
