#include <gtest/gtest.h>

#include <string>

#include "frontend/modes.h"
#include "game/level.h"
#include "game/player.h"
#include "game_world.h"
#include "platform/device/device.h"
#include "platform/device/headless.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "sound/effects.h"
#include "test_files.h"
#include "video/display.h"

namespace {

// The death pause ends in the blocking "Gotcha!" sequence, so these run on a real display of
// the headless device, without sound. The game-over path reads and may write "high.scr" in
// the current folder, so each test runs in a folder of its own.
class DeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDevice(&device);
    DisplayState = DisplayObjects{};
    BkgBuffer = nullptr;
    ASSERT_EQ(InitDisplay(GetModuleHandleA(nullptr), 1), 1);
    SoundDisabled = 1;
    ResetGameWorld();
    Level = 0;
    GameMode = ModePlay;
    StartLevel(2);
    UseLayoutSize(FrameShipRight);
  }

  void TearDown() override {
    EndLevel();
    Level = 0;
    ReleaseDisplay();
    DisplayState = DisplayObjects{};
    SetDevice(nullptr);
  }

  // Hit, then the 75 updates of the pause.
  void HitAndWait() {
    PlayerHit();
    ASSERT_EQ(Dying, 1);
    for (int32_t i = 0; i < 75; i++) UpdatePlayer(PlayerSlot);
    ASSERT_EQ(Lives, livesBefore);
  }

  testsupport::ScratchDir folder;  // the current folder while the test runs
  HeadlessDevice device;
  int32_t livesBefore = 0;
};

TEST_F(DeathTest, SeventySixthUpdateCostsALifeAndRestartsTheLevel) {
  Lives = 3;
  livesBefore = 3;
  Score = 4321;
  FrameCount = 700;
  HitAndWait();
  const uint64_t flips = device.PresentCount();
  UpdatePlayer(PlayerSlot);
  EXPECT_EQ(Lives, 2);
  EXPECT_GE(device.PresentCount() - flips, 15u) << "the message is held on screen";
  EXPECT_EQ(Dying, 0);
  EXPECT_EQ(Level, 2);
  EXPECT_EQ(FrameCount, 0);
  EXPECT_EQ(Score, 4321);
  EXPECT_EQ(CountKind(KindCity), 8);
  EXPECT_EQ(CountKind(KindDebris), 0) << "the table was cleared";
  EXPECT_EQ(PaletteRestoreTimer, 2);
  EXPECT_EQ(GameMode, ModePlay);
  UpdatePlayer(PlayerSlot);
  UpdatePlayer(PlayerSlot);
  EXPECT_EQ(PaletteRestoreTimer, 0);
}

TEST_F(DeathTest, LastLifeLeadsOutOfPlayInsteadOfARestart) {
  Lives = 1;
  livesBefore = 1;
  FrameCount = 700;
  HitAndWait();
  UpdatePlayer(PlayerSlot);
  EXPECT_EQ(Lives, 0);
  EXPECT_NE(GameMode, ModePlay);
  EXPECT_EQ(Dying, 1) << "no restart";
  EXPECT_EQ(FrameCount, 700);
}

}  // namespace
