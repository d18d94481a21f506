#include "shell/main_loop.h"

#include <string>
#include <vector>

#include "game/hud.h"
#include "shell_test_support.h"

namespace shelltest {
namespace {

// A mode value that runs nothing, so that the loop's own rules are seen alone.
constexpr int32_t IdleMode = 99;

class MainLoopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(InitDisplay(nullptr, SW_SHOW), 1);
    DrainMessages();  // WM_ACTIVATEAPP 1 from showing the window
    ASSERT_EQ(AppActive, 1);
    GameMode = IdleMode;
    RateStartTime = timeGetTime();
    LastFrameTime = timeGetTime();
  }

  // One pass; false once WM_QUIT ended the loop.
  bool Pass() { return MainLoopPass(&exitCode) != 0; }

  // Runs passes until `frames` frames have begun; returns the time each began.
  std::vector<uint32_t> FrameStarts(int32_t frames) {
    std::vector<uint32_t> starts;
    int32_t last = RateFrameCount;
    for (int32_t guard = 0; static_cast<int32_t>(starts.size()) < frames && guard < 100000;
         ++guard) {
      if (!Pass()) break;
      if (RateFrameCount != last) {
        last = RateFrameCount;
        starts.push_back(LastFrameTime);
      }
    }
    return starts;
  }

  int32_t exitCode = -1;
};

TEST_F(MainLoopTest, FramesStartOnlyAfterMoreThan30msAlsoAcrossTheClockWrap) {
  // The headless clock moves 1 ms per idle pass, so the first moment allowed is exactly 31 ms.
  for (uint32_t start : {0u, 0xFFFFFE00u}) {
    SCOPED_TRACE(start);
    dev.SetStartTimes(start, 0);
    RateStartTime = LastFrameTime = timeGetTime();
    std::vector<uint32_t> starts = FrameStarts(40);
    ASSERT_EQ(starts.size(), 40u);
    uint32_t previous = RateStartTime;
    for (uint32_t t : starts) {
      EXPECT_EQ(t - previous, 31u);
      previous = t;
    }
  }
}

TEST_F(MainLoopTest, WithoutTheLimitEveryIdlePassRunsAFrame) {
  FrameLimit = 0;
  for (int32_t i = 0; i < 50; ++i) ASSERT_TRUE(Pass());
  EXPECT_EQ(RateFrameCount, 50);
}

TEST_F(MainLoopTest, WaitingMessagesHoldFramesBackOnePerPass) {
  dev.Advance(100);  // a frame is long due
  for (int32_t i = 0; i < 5; ++i) PostMessageA(DisplayState.Window, WM_USER, 0, 0);
  for (int32_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(Pass());
    EXPECT_EQ(RateFrameCount, 0) << "pass " << i;
    EXPECT_EQ(MusicPollCount, 0) << "message passes do not count toward the music";
  }
  ASSERT_TRUE(Pass());
  EXPECT_EQ(RateFrameCount, 1);
  EXPECT_EQ(MusicPollCount, 1);
}

TEST_F(MainLoopTest, InactiveLoopSleepsUntilAMessageAndRunsNothing) {
  AppActive = 0;
  MenuDelay = 3;
  uint32_t now = dev.NowMs();
  dev.KeyDown(now + 500, 'A');
  ASSERT_TRUE(Pass());  // nothing waits: blocks until the key arrives
  EXPECT_GE(dev.NowMs(), now + 500);
  EXPECT_EQ(MenuDelay, 2);
  ASSERT_TRUE(Pass());  // the key message
  EXPECT_EQ(MenuDelay, 1);
  EXPECT_EQ(RateFrameCount, 0);
  EXPECT_EQ(MusicPollCount, 0);
  // With nothing more to come the headless device ends the run with WM_QUIT 0.
  int32_t guard = 0;
  while (Pass() && ++guard < 10) {
  }
  EXPECT_LT(guard, 10);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(RateFrameCount, 0);
}

TEST_F(MainLoopTest, MusicIsServicedEvery102ndActiveIdlePass) {
  // MusicService resets the count; it must be called on pass 102 and not before.
  for (int32_t i = 1; i <= 101; ++i) ASSERT_TRUE(Pass());
  EXPECT_EQ(MusicPollCount, 101);
  ASSERT_TRUE(Pass());
  EXPECT_EQ(MusicPollCount, 0);
}

TEST_F(MainLoopTest, FrameRateReportIsTheBareAverageAfterOneSecond) {
  struct Case {
    int32_t limit;
    const char* text;  // 33 frames in 1023 ms, or 1001 frames in 1001 ms
  };
  for (Case c : {Case{1, "32"}, Case{0, "1000"}}) {
    SCOPED_TRACE(c.limit);
    ClearMessages();
    FrameLimit = c.limit;
    ShowFrameRate = 1;
    RateFrameCount = 0;
    RateStartTime = LastFrameTime = timeGetTime();
    int32_t frames = 0;
    while (MessageLines[2].Active == 0 && frames < 5000) {
      FrameStarts(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.limit == 1 ? 33 : 1001);
    EXPECT_STREQ(MessageTexts[2], c.text);
    EXPECT_EQ(RateFrameCount, 0);
    EXPECT_EQ(RateStartTime, timeGetTime());
  }
}

TEST_F(MainLoopTest, FrameRateTurnedOnLateReportsOnTheNextFrame) {
  FrameStarts(100);  // 3100 ms with the report off: the counts keep running
  ASSERT_EQ(RateFrameCount, 100);
  ASSERT_EQ(MessageLines[2].Active, 0);
  ShowFrameRate = 1;
  FrameStarts(1);
  EXPECT_EQ(MessageLines[2].Active, 1);
  EXPECT_STREQ(MessageTexts[2], "32");  // 101 frames in 3131 ms
  EXPECT_EQ(RateFrameCount, 0);
}

TEST_F(MainLoopTest, FrameRateOfALongUnlimitedStretchIsNotGarbage) {
  // 3,000,000 frames x 1000 does not fit 32 bits; the report is the true average all the same.
  FrameLimit = 0;
  ShowFrameRate = 1;
  RateStartTime = timeGetTime() - 2000;
  RateFrameCount = 2999999;
  FrameStarts(1);  // begins 2001 ms after the last report
  EXPECT_STREQ(MessageTexts[2], "1499250");
}

TEST_F(MainLoopTest, MainMenuComesUpOnTheFourthPassEvenWithoutFrames) {
  for (bool titleThere : {true, false}) {
    SCOPED_TRACE(titleThere);
    if (!titleThere) std::remove("data4.ruk");
    GameMode = ModeStill;
    MenuDelay = 4;
    MusicSuspended = 1;
    size_t boxes = dev.MessageBoxes().size();
    // Four messages: four passes, none of which may run a frame.
    for (int32_t i = 0; i < 4; ++i) PostMessageA(DisplayState.Window, WM_USER, 0, 0);
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(Pass());
    EXPECT_EQ(GameMode, ModeStill);
    EXPECT_EQ(MusicSuspended, 1);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(RateFrameCount, 0);
    EXPECT_EQ(GameMode, ModeMenu);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(MenuSelection, 0);
    EXPECT_EQ(MusicSuspended, 0);
    if (titleThere) {
      EXPECT_EQ(dev.LatestPage()[240 * 640 + 320], TitleColor);
      EXPECT_EQ(dev.MessageBoxes().size(), boxes);
    } else {
      ASSERT_EQ(dev.MessageBoxes().size(), boxes + 1);
      EXPECT_EQ(dev.Boxes().back(), "Average Framerate:|BLA");
    }
  }
}

TEST_F(MainLoopTest, JoystickIsReducedToThreeValuesAndAbsentOneIsLeftAloneFor30Polls) {
  struct Case {
    uint32_t x, y, buttons;
    int32_t joyX, joyY, button;
  };
  const Case cases[] = {
      {0, 65535, 1, -1, 1, 1},
      {16383, 49152, 0, -1, 1, 0},
      {16384, 49151, 2, 0, 0, 0},
      {32767, 32767, 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    dev.SetJoystick(true, c.x, c.y, c.buttons);
    PollJoystick();
    EXPECT_EQ(JoyX, c.joyX);
    EXPECT_EQ(JoyY, c.joyY);
    EXPECT_EQ(JoyButton, c.button);
  }
  // Unplugged: zeros, and a joystick plugged in meanwhile is only seen after 30 skipped polls.
  dev.SetJoystick(false, 0, 0, 0);
  PollJoystick();
  EXPECT_EQ(JoySkip, 30);
  EXPECT_EQ(JoyX, 0);
  EXPECT_EQ(JoyButton, 0);
  dev.SetJoystick(true, 0, 0, 1);
  for (int32_t i = 0; i < 30; ++i) {
    PollJoystick();
    EXPECT_EQ(JoyX, 0);
  }
  PollJoystick();
  EXPECT_EQ(JoyX, -1);
  EXPECT_EQ(JoyButton, 1);
}

// The whole program on the headless device, as far as the loop is concerned.
class WinMainTest : public ShellTest {};

TEST_F(WinMainTest, FailedStartUpReturnsOneWithoutALoop) {
  std::remove("data8.ruk");
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOW), 1);
  EXPECT_EQ(dev.Boxes(),
            std::vector<std::string>{"Vortane|File missing. Please re-install all files."});
}

TEST_F(WinMainTest, RefusedPrioritiesAreToldTwiceAndTheLoopEndsWithTheWindow) {
  dev.SetPriorityRefused(true);
  dev.Close(2000);
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOW), 0);
  EXPECT_EQ(dev.Boxes(), (std::vector<std::string>{"No Voices!|BLA", "No Voices!|BLA"}));
  EXPECT_EQ(GameMode, ModeMenu);  // the menu came up on the way
  EXPECT_GT(RateFrameCount, 10);
  EXPECT_EQ(DisplayState.DirectDraw, nullptr);  // released by the window's destruction
}

}  // namespace
}  // namespace shelltest
