/*
 * Runs the program's start-up on the headless device and checks what it leaves behind: the image
 * tables, the surface slots, the armed menu, the random state and, on failure, the message box and
 * the released display. The layout runs are the reference for the tables. The failure and random
 * tests start up several times, so they reset the globals and install a device before each
 * StartUp. Colour fills are tested apart, after InitDisplay alone.
 */
#include "shell/startup.h"

#include <iterator>
#include <string>
#include <vector>

#include "game/random.h"
#include "shell_test_support.h"
#include "video/sheet_layout.h"

namespace shelltest {
namespace {

class StartUpTest : public ShellTest {};

// Every cell of the layout's runs is registered from its slot, and nothing else is: a record
// outside every run keeps no surface.
void ExpectRegisteredAsLaidOut(const char* what, const ImageRect* table, int32_t count,
                               const SheetRun* runs, size_t runCount) {
  // Marks the cells that some run covers, so that the second loop can demand a null surface for
  // the rest.
  std::vector<bool> laidOut(static_cast<size_t>(count), false);
  for (size_t i = 0; i < runCount; ++i) {
    for (int32_t n = runs[i].First; n <= runs[i].Last; ++n) {
      SCOPED_TRACE(std::string(what) + " " + std::to_string(n));
      // Fatal because n indexes laidOut and table next; it leaves this helper only, and the
      // calling test goes on with its other tables.
      ASSERT_LT(n, count);
      laidOut[n] = true;
      const SheetCell c = CellOf(runs[i], n);
      EXPECT_EQ(table[n].Surface, DisplayState.Slots[c.Slot].Surface);
      EXPECT_EQ(table[n].Left, c.Left);
      EXPECT_EQ(table[n].Top, c.Top);
      EXPECT_EQ(table[n].Right, c.Right);
      EXPECT_EQ(table[n].Bottom, c.Bottom);
    }
  }
  for (int32_t n = 0; n < count; ++n) {
    if (!laidOut[n]) {
      EXPECT_EQ(table[n].Surface, nullptr) << what << " " << n;
    }
  }
}

TEST_F(StartUpTest, RegistersTilesGlyphsAndFramesAsLaidOut) {
  StartGameShell();
  ExpectRegisteredAsLaidOut("tile", BkgTile, BkgTileCount, TileRuns, std::size(TileRuns));
  ExpectRegisteredAsLaidOut("font 0 glyph", FontGlyph[0], GlyphsPerFont, Font0Runs,
                            std::size(Font0Runs));
  ExpectRegisteredAsLaidOut("font 1 glyph", FontGlyph[1], GlyphsPerFont, Font1Runs,
                            std::size(Font1Runs));
  ExpectRegisteredAsLaidOut("frame", SpriteFrame, SpriteFrameCount, FrameRuns,
                            std::size(FrameRuns));
  // The third font has no runs, so its glyphs must stay as the reset put them, without a surface.
  for (int32_t g = 0; g < GlyphsPerFont; ++g) EXPECT_EQ(FontGlyph[2][g].Surface, nullptr) << g;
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
  for (int32_t slot = 1; slot < SurfaceSlotCount; ++slot) {
    EXPECT_NE(DisplayState.Slots[slot].Surface, nullptr) << slot;
  }
  EXPECT_EQ(DisplayState.Slots[0].Surface, nullptr);
  const std::vector<uint8_t>& page = dev.LatestPage();
  EXPECT_EQ(std::count(page.begin(), page.end(), 0), 640 * 480);

  // Shut-down's release, twice: the second finds nothing to do.
  ReleaseDisplay();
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
  // The first letter of the text picks the fault: 'F' removes a data file, 'D' occupies DirectDraw
  // with an object held until the end of the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDevice(&dev);
    ResetShellGlobals();
    dev.displayHeldAtBox.clear();
    size_t boxes = dev.MessageBoxes().size();
    IDirectDraw* other = nullptr;
    if (c.text[0] == 'F') {
      std::remove("data8.ruk");
    } else {
      ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);  // a second one is refused
    }
    quitSeen = false;

    EXPECT_EQ(StartUp(nullptr, SW_SHOW), 0);
    HWND window = DisplayState.Window;
    ASSERT_EQ(dev.MessageBoxes().size(), boxes + 1);
    const HeadlessDevice::Box& box = dev.MessageBoxes().back();
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, "Vortane");
    EXPECT_EQ(box.owner, window);
    // TestDevice noted at the moment of the box whether the display was held; the state after
    // StartUp could not show which came first.
    EXPECT_FALSE(dev.displayHeldAtBox.back());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(DisplayState.DirectDraw, nullptr);
    DrainMessages();
    EXPECT_TRUE(quitSeen);  // the window's destruction asked the loop to end
    if (c.text[0] == 'F') {
      // Slots 1 to 3 were loaded; slot 4 was tried; nothing after it was.
      EXPECT_STREQ(DisplayState.Slots[3].FileName, "data7.ruk");
      EXPECT_STREQ(DisplayState.Slots[4].FileName, "data8.ruk");
      EXPECT_EQ(DisplayState.Slots[5].FileName, nullptr);
      // Puts data8.ruk back, so that the next case can fail for its own reason only.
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
  fx.dwFillColor = 9;
  DisplayState.Primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  dev.LoseSurfacesNow();  // every fill now fails until the surface is restored
  EXPECT_EQ(FillBlack(DisplayState.Primary), 0);
  ASSERT_EQ(DisplayState.Primary->Restore(), DD_OK);
  // Colour 9 goes on first, so that the 0 read at the end can only come from FillBlack.
  DisplayState.Primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  dev.SetBlitterBusy(FillRetryLimit - 1);  // busy for a while, then done
  EXPECT_EQ(FillBlack(DisplayState.Primary), 1);
  EXPECT_EQ(dev.LatestPage()[1234], 0);
}

// The random state after a whole start-up on a fresh device whose tick count starts at ticks.
uint32_t RandStateAfterStartUp(uint32_t ticks) {
  // This device lives only as long as the function, so window and sound are shut down and the
  // device is uninstalled before it goes; the caller has to install one again.
  TestDevice fresh;
  SetDevice(&fresh);
  ResetShellGlobals();
  fresh.SetStartTimes(0, ticks);
  // Set by hand because ResetShellGlobals does not touch RandState, and StateAfterDraws counts
  // from 1.
  RandState = 1;
  EXPECT_EQ(StartUp(nullptr, SW_SHOW), 1);
  uint32_t state = RandState;
  DestroyWindow(DisplayState.Window);
  SoundShutdown();
  SetDevice(nullptr);
  return state;
}

// The generator's state after n draws from its start value 1.
uint32_t StateAfterDraws(uint32_t n) {
  uint32_t x = 1;
  // Unsigned arithmetic wraps modulo 2^32; one draw from 1 gives 214013 + 2531011 = 2745024, and
  // no draws leave 1.
  for (uint32_t i = 0; i < n; ++i) x = x * 214013u + 2531011u;
  return x;
}

TEST_F(StartUpTest, RandomWarmUpDrawsTheTickCountModulo100Times) {
  struct Case {
    uint32_t ticks;
    uint32_t draws;
  };
  // Only the last two decimal digits count: 7737 gives 37 draws. 0xFFFFFFFF is 4294967295 and
  // gives 95 only when the tick count is taken as unsigned.
  const Case cases[] = {{5000, 0},  {5100, 0}, {7700, 0},        {5001, 1},
                        {7737, 37}, {99, 99},  {0xFFFFFFFFu, 95}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(RandStateAfterStartUp(c.ticks), StateAfterDraws(c.draws));
  }
  // RandStateAfterStartUp left no device installed and globals from a destroyed one, so both are
  // put right before TearDown uses them.
  SetDevice(&dev);
  ResetShellGlobals();
}

}  // namespace
}  // namespace shelltest
