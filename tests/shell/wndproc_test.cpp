/*
 * Feeds key, mouse, character and activation messages to the window procedure of a shell that has
 * been started for real, and checks the globals they change. Send calls WndProc directly, so its
 * effects can be read as soon as it returns. A fatal error instead waits until DrainMessages
 * handles it. Input flags, mode, menu and level persist from one message to the next, so the
 * tables set what each case depends on before sending a key.
 */
#include "shell/wndproc.h"

#include <string>
#include <utility>
#include <vector>

#include "game/level.h"
#include "platform/display_objects.h"
#include "shell_test_support.h"

namespace shelltest {
namespace {

// Starts each test from a running shell. The window handle is copied so that a test can still ask
// about the window after it has been destroyed.
class WndProcTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartGameShell();
    window = DisplayState.Window;
  }
  // The last argument is always 0, so the procedure gets no repeat count or previous key state.
  // Auto-repeat is imitated by sending the key down again.
  LRESULT Send(UINT message, WPARAM wParam) { return WndProc(window, message, wParam, 0); }
  void Down(int vk) { Send(WM_KEYDOWN, static_cast<WPARAM>(vk)); }
  void Up(int vk) { Send(WM_KEYUP, static_cast<WPARAM>(vk)); }
  void Press(int vk) {
    Down(vk);
    Up(vk);
  }
  HWND window = nullptr;
};

TEST_F(WndProcTest, EachKeyHoldsItsFlagAndEitherOfTwoKeysReleasesIt) {
  struct Case {
    int vk;
    int32_t InputFlagSet::*flag;
  };
  // An arrow and its keypad twin share one flag, and nothing counts how many of the two are down.
  const Case cases[] = {
      {VK_UP, &InputFlagSet::KeyUp},         {VK_NUMPAD8, &InputFlagSet::KeyUp},
      {VK_DOWN, &InputFlagSet::KeyDown},     {VK_NUMPAD2, &InputFlagSet::KeyDown},
      {VK_LEFT, &InputFlagSet::KeyLeft},     {VK_NUMPAD4, &InputFlagSet::KeyLeft},
      {VK_RIGHT, &InputFlagSet::KeyRight},   {VK_NUMPAD6, &InputFlagSet::KeyRight},
      {VK_SHIFT, &InputFlagSet::KeyShift},   {VK_SPACE, &InputFlagSet::KeySpace},
      {VK_RETURN, &InputFlagSet::KeyReturn}, {VK_BACK, &InputFlagSet::KeyBack},
      {VK_MENU, &InputFlagSet::KeyAlt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    InputFlags = InputFlagSet{};
    Down(c.vk);
    InputFlagSet expected{};
    expected.*c.flag = 1;
    // Comparing the whole struct also catches a key that sets a second flag.
    EXPECT_EQ(std::memcmp(&InputFlags, &expected, sizeof(expected)), 0) << "only its own flag";
    Down(c.vk);  // auto-repeat
    EXPECT_EQ(InputFlags.*c.flag, 1);
    Up(c.vk);
    EXPECT_EQ(InputFlags.*c.flag, 0);
  }
  // Keypad 4 released while the arrow is still held stops the thrust all the same.
  Down(VK_LEFT);
  Down(VK_NUMPAD4);
  Up(VK_NUMPAD4);
  EXPECT_EQ(InputFlags.KeyLeft, 0);
}

TEST_F(WndProcTest, EscapeActsByModeOncePerPress) {
  ASSERT_EQ(ShowImageFile("data4.ruk", 0), 1);
  struct Case {
    int32_t mode, menu;
    int32_t wantMode, wantMenu;
  };
  // Escape swaps menus 0 and 1, returns from menu 2 to play, opens menu 2 from play and menu 0
  // from a still screen, and leaves name entry as it is.
  const Case cases[] = {
      {ModeMenu, 0, ModeMenu, 1},  {ModeMenu, 1, ModeMenu, 0}, {ModeMenu, 2, ModePlay, 2},
      {ModeStill, 1, ModeMenu, 0}, {ModePlay, 0, ModeMenu, 2}, {ModeNameEntry, 0, ModeNameEntry, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << "/" << c.menu);
    GameMode = c.mode;
    CurrentMenu = c.menu;
    MenuSelection = 1;
    InputFlags.KeyReturn = 1;
    Down(VK_ESCAPE);
    EXPECT_EQ(GameMode, c.wantMode);
    EXPECT_EQ(CurrentMenu, c.wantMenu);
    // The latch is set even where Escape changes nothing, as in name entry.
    EXPECT_EQ(EscapeLatch, 1);
    // Without the latch the first case would go from menu 0 to 1 and straight back to 0 on the
    // repeat.
    Down(VK_ESCAPE);  // held: auto-repeat changes nothing
    EXPECT_EQ(GameMode, c.wantMode);
    EXPECT_EQ(CurrentMenu, c.wantMenu);
    Up(VK_ESCAPE);
    EXPECT_EQ(EscapeLatch, 0);
  }
  // From play, the frozen picture on screen becomes the in-game menu's backdrop.
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  // A value the fixture's title picture does not use, so finding it in slot 0 proves that the
  // screen was copied.
  fx.dwFillColor = 77;
  DisplayState.Primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  GameMode = ModePlay;
  Press(VK_ESCAPE);
  EXPECT_EQ(platform::Impl(DisplayState.Slots[0].Surface)->Pixels()[100 * 640 + 100], 77);
  // The in-game menu is now open, so a second press resumes play.
  Press(VK_ESCAPE);
  EXPECT_EQ(GameMode, ModePlay);
}

TEST_F(WndProcTest, EscapeOnAStillScreenShowsTheTitleOrTellsItIsMissing) {
  // The order matters: the title file is removed for the second round and not put back.
  for (bool titleThere : {true, false}) {
    SCOPED_TRACE(titleThere);
    if (!titleThere) std::remove("data4.ruk");
    GameMode = ModeStill;
    size_t boxes = dev.MessageBoxes().size();
    Press(VK_ESCAPE);
    // The main menu opens even without its picture. The failure is told in a box and is not fatal.
    EXPECT_EQ(GameMode, ModeMenu);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(FatalPending, 0);
    if (titleThere) {
      EXPECT_EQ(dev.LatestPage()[10 * 640 + 10], TitleColor);
      EXPECT_EQ(dev.MessageBoxes().size(), boxes);
    } else {
      ASSERT_EQ(dev.MessageBoxes().size(), boxes + 1);
      EXPECT_EQ(dev.Boxes().back(), "Average Framerate:|BLA");
    }
  }
}

// Kept at namespace scope because NoteSound receives just the id and the mode, with no way to be
// handed a list.
std::vector<std::pair<int32_t, int32_t>> SoundsPlayed;
void NoteSound(int32_t id, int32_t mode) {
  SoundsPlayed.emplace_back(id, mode);
}

TEST_F(WndProcTest, F11AndF12ToggleOnceOnReleaseWithOneClick) {
  struct Case {
    int vk;
    int32_t* flag;
  };
  SoundTrace = NoteSound;
  using Plays = std::vector<std::pair<int32_t, int32_t>>;
  for (Case c : {Case{VK_F11, &ShowFrameRate}, Case{VK_F12, &FrameLimit}}) {
    SCOPED_TRACE(c.vk);
    SoundsPlayed.clear();
    int32_t before = *c.flag;
    // Five downs without a release stand for a held key: neither the flag nor the sound may react
    // before the key goes up.
    for (int32_t i = 0; i < 5; ++i) Down(c.vk);
    EXPECT_EQ(*c.flag, before);
    EXPECT_EQ(SoundsPlayed, Plays{});
    Up(c.vk);
    // The flags hold 0 or 1, so 1 - before is the toggled value; the second press brings the old
    // one back.
    EXPECT_EQ(*c.flag, 1 - before);
    EXPECT_EQ(SoundsPlayed, (Plays{{1, 2}}));  // the click, on a free copy
    Press(c.vk);
    EXPECT_EQ(*c.flag, before);
    EXPECT_EQ(SoundsPlayed.size(), 2u);
  }
  SoundTrace = nullptr;
}

TEST_F(WndProcTest, LevelKeysWorkOnlyOnceAGameHasStartedAndOnlyForAnotherLevel) {
  // Level is still 0, meaning that no game has begun. The keys must then neither pick a level nor
  // create the background buffer.
  GameMode = ModeMenu;
  for (int vk : {VK_F1, VK_F2, VK_F3}) Press(vk);
  EXPECT_EQ(Level, 0);
  EXPECT_EQ(BkgBuffer, nullptr);

  StartGame();
  ASSERT_EQ(Level, 1);
  Score = 1234;
  Lives = 2;
  // A marker: it survives if the world is left alone and is overwritten when the level is built
  // again.
  ObjectTable[PlayerSlot].X = 777;
  // Back to the menu, so that the last check shows that changing level does not switch to play.
  GameMode = ModeMenu;
  Press(VK_F1);  // the level being played: nothing
  EXPECT_EQ(Level, 1);
  EXPECT_EQ(ObjectTable[PlayerSlot].X, 777);
  Press(VK_F2);
  EXPECT_EQ(Level, 2);
  EXPECT_NE(ObjectTable[PlayerSlot].X, 777);  // the world was rebuilt
  EXPECT_EQ(Score, 1234);
  EXPECT_EQ(Lives, 2);
  EXPECT_EQ(GameMode, ModeMenu);
}

TEST_F(WndProcTest, MessageResultsCursorCharactersAndActivation) {
  // A non-zero result tells Windows that the background has been dealt with; for WM_SETCURSOR it
  // stops further processing of the cursor.
  EXPECT_EQ(Send(WM_ERASEBKGND, 0), 1);
  EXPECT_EQ(Send(WM_SETCURSOR, 0), 1);
  EXPECT_FALSE(dev.CursorShown());
  for (UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                     WM_MBUTTONDOWN, WM_MBUTTONUP}) {
    EXPECT_EQ(Send(mouse, 0), 1) << mouse;
  }
  // The value needs more than 16 bits: cut to a 16-bit character it would arrive as 0xF600.
  EXPECT_EQ(Send(WM_CHAR, 0x1F600), 0);
  EXPECT_EQ(CharPending, 1);
  EXPECT_EQ(PendingChar, 0x1F600);  // the whole wParam
  Send(WM_ACTIVATEAPP, 0);
  EXPECT_EQ(AppActive, 0);
  Send(WM_ACTIVATEAPP, 1);
  EXPECT_EQ(AppActive, 1);
}

TEST_F(WndProcTest, FatalErrorClosesTheWindowAndShowsTheLastTextAfterTheDisplayIsGone) {
  FatalError("Surface Lost");
  // The second call replaces the text of the first, and the two together lead to a single box.
  FatalError("File Missing!");
  EXPECT_EQ(FatalPending, 1);
  EXPECT_TRUE(IsWindow(window));  // nothing happens until the loop handles the request
  dev.displayHeldAtBox.clear();
  // Handling the request destroys the window and gives up the display before the box appears, then
  // the quit message is met.
  DrainMessages();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dev.Boxes(), std::vector<std::string>{"Fatal Error|File Missing!"});
  ASSERT_EQ(dev.displayHeldAtBox.size(), 1u);
  EXPECT_FALSE(dev.displayHeldAtBox[0]);
  EXPECT_EQ(DisplayState.DirectDraw, nullptr);
  EXPECT_TRUE(quitSeen);
  EXPECT_EQ(quitCode, 0);
  // Closing down does not clear the flag; the next test's SetUp does.
  EXPECT_EQ(FatalPending, 1);
}

}  // namespace
}  // namespace shelltest
