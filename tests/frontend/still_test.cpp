/*
 * Checks how a still screen is left for the main menu. RunFrame in ModeStill watches the leave
 * keys, but acts on them only when StillLatch is open; a frame with none of them held opens it,
 * and leaving closes it again.
 */
#include "frontend/still.h"

#include "../shell/shell_test_support.h"

namespace shelltest {
namespace {

class StillTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartGameShell();
    ASSERT_EQ(ShowImageFile("data22.ruk", 0), 1);  // the credits
    GameMode = ModeStill;
  }
};

TEST_F(StillTest, EachLeaveKeyGoesToTheMainMenuOtherKeysDoNot) {
  struct Case {
    int32_t InputFlagSet::*flag;
    bool leaves;
  };
  const Case cases[] = {
      {&InputFlagSet::KeyShift, true}, {&InputFlagSet::KeyReturn, true},
      {&InputFlagSet::KeySpace, true}, {&InputFlagSet::KeyAlt, true},
      {&InputFlagSet::KeyUp, false},   {&InputFlagSet::KeyDown, false},
      {&InputFlagSet::KeyLeft, false}, {&InputFlagSet::KeyRight, false},
      {&InputFlagSet::KeyBack, false},
  };
  for (const Case& c : cases) {
    // A case that left has put up the title, so the credits are shown again each time.
    ASSERT_EQ(ShowImageFile("data22.ruk", 0), 1);
    GameMode = ModeStill;
    InputFlags = InputFlagSet{};
    RunFrame();  // nothing held: the latch opens
    InputFlags.*c.flag = 1;
    // Any item but the first, so that the reset to 0 can be seen.
    MenuSelection = 1;
    RunFrame();
    EXPECT_EQ(GameMode, c.leaves ? ModeMenu : ModeStill);
    uint8_t shown = dev.LatestPage()[2 * 640 + 2];
    EXPECT_EQ(shown, c.leaves ? TitleColor : CreditsColor);
    if (c.leaves) {
      EXPECT_EQ(CurrentMenu, 0);
      EXPECT_EQ(MenuSelection, 0);  // "Start Game"
      EXPECT_EQ(InputFlags.KeyReturn, 0);
      EXPECT_EQ(StillLatch, 0);
    }
  }
}

TEST_F(StillTest, AKeyHeldWhenTheScreenCameUpMustBeReleasedFirst) {
  StillLatch = 0;  // as a key that left the last still screen left it
  InputFlags.KeySpace = 1;
  // The latch is closed and Space stays down, so no number of frames leaves the screen. The frame
  // after the release only opens the latch; the next key press leaves.
  for (int32_t i = 0; i < 5; ++i) RunFrame();
  EXPECT_EQ(GameMode, ModeStill);
  InputFlags.KeySpace = 0;
  RunFrame();
  EXPECT_EQ(GameMode, ModeStill);
  InputFlags.KeyAlt = 1;
  RunFrame();
  EXPECT_EQ(GameMode, ModeMenu);
}

TEST_F(StillTest, AMissingTitleIsFatalButTheMenuIsStillEntered) {
  std::remove("data4.ruk");
  // Opens the latch by hand, so that Return counts in the very next frame.
  StillLatch = 1;
  InputFlags.KeyReturn = 1;
  RunFrame();
  EXPECT_EQ(GameMode, ModeMenu);
  EXPECT_EQ(FatalPending, 1);
  EXPECT_STREQ(FatalText, "File Missing!");
  // The error is only noted during the frame; the box appears when the messages are handled.
  DrainMessages();
  EXPECT_EQ(dev.Boxes(), std::vector<std::string>{"Fatal Error|File Missing!"});
}

}  // namespace
}  // namespace shelltest
