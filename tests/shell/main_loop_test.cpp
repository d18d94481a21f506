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

TEST_F(MainLoopTest, WaitingForTheDeadlineKeepsThePaceWithOneIdlePassAFrameAndWakesForInput) {
  dev.FollowDeadlines(true);
  FrameStarts(1);  // the first pass has no deadline yet
  uint64_t idles = dev.IdleCount();
  uint32_t previous = LastFrameTime;
  for (uint32_t t : FrameStarts(40)) {
    EXPECT_EQ(t - previous, 31u);
    previous = t;
  }
  EXPECT_EQ(dev.IdleCount() - idles, 40u);

  // A key in the middle of the wait is taken when it comes, not at the deadline.
  uint32_t now = dev.NowMs();
  dev.KeyDown(now + 10, 'A');
  ASSERT_TRUE(Pass());
  EXPECT_EQ(dev.NowMs(), now + 10);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));

  // Unlimited, no pass waits for anything.
  FrameLimit = 0;
  ASSERT_TRUE(Pass());  // the key
  ASSERT_TRUE(Pass());  // clears the deadline
  now = dev.NowMs();
  ASSERT_TRUE(Pass());
  EXPECT_EQ(dev.NowMs(), now + 1);
}

TEST_F(MainLoopTest, WaitingForTheDeadlineTheTitleStillComesBeforeTheFirstFrame) {
  dev.FollowDeadlines(true);
  GameMode = ModeStill;
  MenuDelay = 4;
  MusicSuspended = 1;
  for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(Pass());
  EXPECT_EQ(GameMode, ModeMenu);
  EXPECT_EQ(RateFrameCount, 0);
}

// The whole ring is 30 chunks; the fixture's music is 16-bit stereo at 22,050 Hz.
constexpr uint32_t RingBytes = MusicChunkCount * MusicChunkSize;
constexpr uint32_t RingBytesPerSecond = 22050 * 4;

// Run once as the headless loop passes (a millisecond a pass) and once as the SDL device's
// does (to the next frame's deadline).
class StarvedLoopTest : public ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Bytes the cursor can play before it meets one not written since it was last played.
  static uint32_t FreshBytesAhead() {
    DWORD cursor = 0;
    MusicRing()->GetCurrentPosition(&cursor, nullptr);
    uint32_t end = static_cast<uint32_t>(MusicLastChunk + 1) * MusicChunkSize;
    return (end + RingBytes - cursor - 1) % RingBytes + 1;
  }
};

TEST_P(StarvedLoopTest, TheMusicRingStaysFullWhenTheLoopStallsForASecond) {
  StartGameShell();
  ASSERT_EQ(AppActive, 1);
  GameMode = 99;  // runs nothing: the loop alone
  dev.FollowDeadlines(GetParam());
  MusicSuspended = 0;  // as the main menu leaves it
  MusicStart(0);
  ASSERT_EQ(MusicPlaying, 1);
  RateStartTime = LastFrameTime = MusicServiceTime = timeGetTime();
  uint32_t least = RingBytes;
  uint32_t ahead = FreshBytesAhead();
  bool starved = false;
  int32_t exitCode = 0;
  const uint32_t start = dev.NowMs();
  while (dev.NowMs() - start < 12000) {
    if (!starved && dev.NowMs() - start >= 4000) {
      dev.Advance(1000);  // the loop is held up; the sound plays on
      starved = true;
    }
    int32_t chunk = MusicLastChunk;
    ASSERT_EQ(MainLoopPass(&exitCode), 1);
    uint32_t now = FreshBytesAhead();
    // Without a refill what is ahead only shrinks: growing, the cursor has run past the end.
    if (MusicLastChunk == chunk) {
      ASSERT_LE(now, ahead) << dev.NowMs();
    }
    ahead = now;
    least = std::min(least, ahead);
  }
  // A refill a quarter second late, the chunk being played and the stall: over 5 s is left.
  EXPECT_GE(least, 5 * RingBytesPerSecond) << least;
}

INSTANTIATE_TEST_SUITE_P(Loops, StarvedLoopTest, ::testing::Bool());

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
