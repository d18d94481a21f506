/*
 * Runs the shell's start-up on the headless device with the fixture's grey pictures and silent
 * waves, then reads the outcome from the globals. The first test pins the slot and rectangle
 * behind a sample of tiles, glyphs and sprite frames. Others check the state left for the first
 * frame, the way a failed start is reported, the black fill's retry limit and the random warm-up.
 * The globals outlive a start-up, so a test that starts the shell repeatedly resets them before
 * each round and closes sound after it.
 */
#include "shell/startup.h"

#include <string>
#include <vector>

#include "game/random.h"
#include "shell_test_support.h"

namespace shelltest {
namespace {

class StartUpTest : public ShellTest {};

// One expected registration. The record points at a global entry that start-up fills in. With slot
// -1 the four coordinates are not looked at.
struct RectCase {
  const char* what;
  const ImageRect* record;
  int32_t slot;  // -1: never registered
  int32_t left, top, right, bottom;
};

TEST_F(StartUpTest, RegistersTilesGlyphsAndFramesFromTheirSlots) {
  StartGameShell();
  // The rectangles follow from cell size and row length. Font 1 has 20 glyphs of 32 pixels to a
  // row from y 42, so glyph 79 is row 3, column 19: left 19 * 32 = 608, top 42 + 3 * 32 = 138.
  // Font 0 has 45 glyphs of 14 pixels to a row, so glyph 45 opens the second row at 0, 14.
  const RectCase cases[] = {
      {"tile 0", &BkgTile[0], 1, 0, 448, 32, 480},
      {"tile 1", &BkgTile[1], 1, 0, 224, 32, 256},
      {"tile 20", &BkgTile[20], 1, 608, 224, 640, 256},
      {"tile 100", &BkgTile[100], 3, 0, 0, 640, 320},
      {"tile 101", &BkgTile[101], 4, 0, 0, 640, 320},
      {"font 0 glyph 44", &FontGlyph[0][44], 2, 616, 0, 630, 14},
      {"font 0 glyph 45", &FontGlyph[0][45], 2, 0, 14, 14, 28},
      {"font 0 glyph 89", &FontGlyph[0][89], 2, 616, 14, 630, 28},
      {"font 0 glyph 90", &FontGlyph[0][90], -1, 0, 0, 0, 0},
      {"font 0 glyph 91", &FontGlyph[0][91], 2, 0, 28, 14, 42},
      {"font 1 glyph 19", &FontGlyph[1][19], 2, 608, 42, 640, 74},
      {"font 1 glyph 20", &FontGlyph[1][20], 2, 0, 74, 32, 106},
      {"font 1 glyph 79", &FontGlyph[1][79], 2, 608, 138, 640, 170},
      {"font 1 glyph 90", &FontGlyph[1][90], 2, 320, 170, 352, 202},
      {"font 1 glyph 91", &FontGlyph[1][91], -1, 0, 0, 0, 0},
      {"frame 1", &SpriteFrame[1], 1, 48, 0, 96, 32},
      {"frame 3", &SpriteFrame[3], 1, 96, 4, 146, 8},
      {"frame 13", &SpriteFrame[13], 1, 448, 256, 512, 320},
      {"frame 18", &SpriteFrame[18], 1, 0, 372, 640, 404},
      {"frame 19", &SpriteFrame[19], -1, 0, 0, 0, 0},
      {"frame 20", &SpriteFrame[20], -1, 0, 0, 0, 0},
      {"frame 28", &SpriteFrame[28], 1, 180, 124, 192, 136},
      {"frame 32", &SpriteFrame[32], 1, 402, 144, 536, 224},
      {"frame 37", &SpriteFrame[37], 5, 320, 0, 534, 300},
      {"frame 42", &SpriteFrame[42], 1, 64, 324, 80, 340},
      {"frame 47", &SpriteFrame[47], 6, 200, 120, 400, 240},
      {"frame 51", &SpriteFrame[51], 6, 400, 240, 600, 360},
      {"frame 55", &SpriteFrame[55], 6, 96, 360, 128, 392},
      {"frame 58", &SpriteFrame[58], 7, 60, 100, 90, 136},
      {"frame 60", &SpriteFrame[60], 7, 122, 100, 144, 122},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An unregistered record must have no surface. The loop moves on here because -1 cannot index
    // Slots.
    if (c.slot < 0) {
      EXPECT_EQ(c.record->Surface, nullptr);
      continue;
    }
    // Compared by pointer: a record refers to its slot's own surface, not to a copy of the
    // picture.
    EXPECT_EQ(c.record->Surface, DisplayState.Slots[c.slot].Surface);
    EXPECT_EQ(c.record->Left, c.left);
    EXPECT_EQ(c.record->Top, c.top);
    EXPECT_EQ(c.record->Right, c.right);
    EXPECT_EQ(c.record->Bottom, c.bottom);
  }
}

TEST_F(StartUpTest, LeavesAClearedStillScreenWithTheMenuAndMusicArmed) {
  StartGameShell();
  EXPECT_TRUE(dev.MessageBoxes().empty()) << ::testing::PrintToString(dev.Boxes());
  EXPECT_EQ(GameMode, ModeStill);
  EXPECT_EQ(MenuDelay, 4);
  EXPECT_EQ(MusicSuspended, 1);
  EXPECT_STREQ(MenuTable[2].Title, "Exit to Main Menu?");
  EXPECT_STREQ(MusicFiles[0], "data1.ruk");
  EXPECT_STREQ(MusicFiles[9], "patt16j.wav");
  // Slot 0 is left out of the loop because start-up leaves it empty, as checked below.
  for (int32_t slot = 1; slot < SurfaceSlotCount; ++slot) {
    EXPECT_NE(DisplayState.Slots[slot].Surface, nullptr) << slot;
  }
  EXPECT_EQ(DisplayState.Slots[0].Surface, nullptr);
  // One byte per pixel, so 640 * 480 zeros mean a wholly black page.
  const std::vector<uint8_t>& page = dev.LatestPage();
  EXPECT_EQ(std::count(page.begin(), page.end(), 0), 640 * 480);

  // Shut-down's release, twice: the second finds nothing to do.
  ReleaseDisplay();
  // TearDown releases yet again after destroying the window, so a release with nothing held has to
  // be harmless.
  ReleaseDisplay();
  EXPECT_EQ(DisplayState.DirectDraw, nullptr);
  EXPECT_EQ(DisplayState.Primary, nullptr);
  EXPECT_EQ(DisplayState.Slots[1].Surface, nullptr);
  EXPECT_EQ(DisplayState.Palette, nullptr);
}

TEST_F(StartUpTest, FailuresAreToldInABoxAfterTheDisplayIsGivenUpAndEndTheProgram) {
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"data8.ruk missing", "File missing. Please re-install all files."},
      {"display taken",
       "DirectDraw Initialization Failed. Please ensure that you have a current version of "
       "DirectX on your system."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDevice(&dev);
    // The second round must not see the window, slots or file names left by the first.
    ResetShellGlobals();
    dev.displayHeldAtBox.clear();
    // The device keeps its boxes from round to round, so the check is for one more than before.
    size_t boxes = dev.MessageBoxes().size();
    IDirectDraw* other = nullptr;
    // The first letter of the expected text picks the failure to provoke: F for the missing file,
    // D for the display. A new case needs a text that fits this test.
    if (c.text[0] == 'F') {
      std::remove("data8.ruk");
    } else {
      ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);  // a second one is refused
    }
    // Otherwise the first round's quit would satisfy the check in the second.
    quitSeen = false;

    EXPECT_EQ(StartUp(nullptr, SW_SHOW), 0);
    HWND window = DisplayState.Window;
    ASSERT_EQ(dev.MessageBoxes().size(), boxes + 1);
    const HeadlessDevice::Box& box = dev.MessageBoxes().back();
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, "Vortane");
    EXPECT_EQ(box.owner, window);
    // The box must come up after the display mode is given back; TestDevice noted the state at the
    // moment it was shown.
    EXPECT_FALSE(dev.displayHeldAtBox.back());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(DisplayState.DirectDraw, nullptr);
    DrainMessages();
    EXPECT_TRUE(quitSeen);  // the window's destruction asked the loop to end
    if (c.text[0] == 'F') {
      // Slots 1 to 3 were loaded; slot 4 was tried; nothing after it was.
      EXPECT_STREQ(DisplayState.Slots[3].FileName, "data7.ruk");
      // The name is set although the load failed, so a file name alone does not prove that a slot
      // has a surface.
      EXPECT_STREQ(DisplayState.Slots[4].FileName, "data8.ruk");
      EXPECT_EQ(DisplayState.Slots[5].FileName, nullptr);
      // Puts data8.ruk back, so that the next round fails because of the taken display alone.
      WriteDataFiles(dir.Path());
    }
    if (other != nullptr) other->Release();
    SoundShutdown();
  }
}

TEST_F(StartUpTest, ColourFillsThatKeepFailingAreGivenUp) {
  ASSERT_EQ(InitDisplay(nullptr, SW_SHOW), 1);
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  // Any colour but 0 will do: black must be distinguishable from what was there before.
  fx.dwFillColor = 9;
  DisplayState.Primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  dev.LoseSurfacesNow();  // every fill now fails until the surface is restored
  EXPECT_EQ(FillBlack(DisplayState.Primary), 0);
  // The surface is usable again but its content has to be drawn anew, hence the second fill with
  // 9.
  ASSERT_EQ(DisplayState.Primary->Restore(), DD_OK);
  DisplayState.Primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  // One short of the limit, so FillBlack gets through before it would give up.
  dev.SetBlitterBusy(FillRetryLimit - 1);  // busy for a while, then done
  EXPECT_EQ(FillBlack(DisplayState.Primary), 1);
  EXPECT_EQ(dev.LatestPage()[1234], 0);
}

// The random state after a whole start-up on a fresh device whose tick count starts at ticks.
uint32_t RandStateAfterStartUp(uint32_t ticks) {
  TestDevice fresh;
  SetDevice(&fresh);
  ResetShellGlobals();
  fresh.SetStartTimes(0, ticks);
  // ResetShellGlobals does not touch RandState, so the known start value is set here.
  RandState = 1;
  EXPECT_EQ(StartUp(nullptr, SW_SHOW), 1);
  uint32_t state = RandState;
  DestroyWindow(DisplayState.Window);
  SoundShutdown();
  // The device is a local, so it must be detached before it goes out of scope. The caller has to
  // set another one.
  SetDevice(nullptr);
  return state;
}

// The generator's state after n draws from its start value 1.
uint32_t StateAfterDraws(uint32_t n) {
  uint32_t x = 1;
  // Unsigned arithmetic wraps modulo 2^32. The first draw from 1 gives 214013 + 2531011 = 2745024.
  for (uint32_t i = 0; i < n; ++i) x = x * 214013u + 2531011u;
  return x;
}

TEST_F(StartUpTest, RandomWarmUpDrawsTheTickCountModulo100Times) {
  struct Case {
    uint32_t ticks;
    uint32_t draws;
  };
  // The draws are the ticks modulo 100: 7737 gives 37. The largest count, 4294967295, gives 95
  // only if it is taken as unsigned; as a signed -1 the remainder would be -1.
  const Case cases[] = {{5000, 0},  {5100, 0}, {7700, 0},        {5001, 1},
                        {7737, 37}, {99, 99},  {0xFFFFFFFFu, 95}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(RandStateAfterStartUp(c.ticks), StateAfterDraws(c.draws));
  }
  // The last round left no device set and a stale window handle in DisplayState; TearDown needs
  // both put right.
  SetDevice(&dev);
  ResetShellGlobals();
}

}  // namespace
}  // namespace shelltest
