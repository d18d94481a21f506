/*
 * Starts and ends levels on a headless device and checks what each start builds: the slots of
 * scenery, player and cities, the reset counters and camera, the scroll rate of each sampled row,
 * and the background buffer. A level started here is paired with EndLevel, which releases that
 * buffer. The city test at the end stands apart and needs only the object table, since it compares
 * damage with the picture shown.
 */
#include "game/level.h"

#include <gtest/gtest.h>

#include "game_world.h"
#include "platform/device/device.h"
#include "platform/device/headless.h"
#include "platform/display.h"
#include "sound/effects.h"
#include "video/display.h"

namespace {

// A display object on the headless device is all a level needs to build its background;
// sound stays off.
class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDevice(&device);
    DisplayState = DisplayObjects{};
    BkgBuffer = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &DisplayState.DirectDraw, nullptr), DD_OK);
    SoundDisabled = 1;
    ScrollAccX = 0;
    ScrollAccY = 0;
    ResetGameWorld();
    // Follows ResetGameWorld, which sets Level to 1 although no level has been built.
    Level = 0;
  }

  void TearDown() override {
    // Runs first, while the display object the background was built on still exists.
    // SetDevice(nullptr) comes last, so that no pointer to the fixture's device outlives it.
    EndLevel();
    Level = 0;
    DisplayState = DisplayObjects{};
    SetDevice(nullptr);
  }

  HeadlessDevice device;
};

TEST_F(LevelTest, LevelsTakeSlotsInCreationOrder) {
  struct Case {
    int32_t level, scenery, sceneryFrame, firstX;
  };
  const Case cases[] = {{1, 20, 37, 100}, {2, 0, 0, 0}, {3, 20, 36, 146}};
  for (const Case& c : cases) {
    StartLevel(c.level);
    EXPECT_EQ(Level, c.level);
    for (int32_t i = 0; i < c.scenery; i++) {
      const GameObject& s = ObjectTable[i];
      EXPECT_EQ(s.Kind, KindAnimation);
      EXPECT_EQ(s.Frame, c.sceneryFrame);
      EXPECT_EQ(s.Var3, c.sceneryFrame);
      EXPECT_EQ(s.Var4, -1);
      EXPECT_EQ(s.Layer, 0);
      EXPECT_EQ(s.X, 320 * i + c.firstX);
      EXPECT_EQ(s.Y, 240);
    }
    // Scenery comes first, so level 1 puts the player in slot 20 and the cities in 21 to 28, while
    // level 2 has them in 0 and 1 to 8.
    EXPECT_EQ(PlayerSlot, c.scenery) << "level " << c.level;
    EXPECT_EQ(ObjectTable[PlayerSlot].Kind, KindPlayer);
    EXPECT_EQ(ObjectTable[PlayerSlot].X, 100);
    EXPECT_EQ(ObjectTable[PlayerSlot].Y, 140);
    for (int32_t i = 0; i < 8; i++) {
      const GameObject& city = ObjectTable[c.scenery + 1 + i];
      EXPECT_EQ(city.Kind, KindCity);
      // Eight cities 800 apart go exactly once round the 6400-wide world.
      EXPECT_EQ(city.X, 800 * i);
      EXPECT_EQ(city.Y, 520);
      EXPECT_EQ(city.HitPoints, 100);
      EXPECT_EQ(city.Var1, 0);
    }
    EXPECT_EQ(ObjectTable[c.scenery + 9].InUse, 0);
    EndLevel();
  }
}

TEST_F(LevelTest, LevelStartResetsTheCountersAndTheCamera) {
  StartLevel(1);
  // Play on a while, then lose the level state.
  Dying = 1;
  VelX = 300;
  VelY = -80;
  SlidePos = 200;
  Facing = -1;
  FrameCount = 5000;
  EnemyCount = 7;
  WaveThreshold = 9;
  JammerState = 2;
  CitiesUnderAttack = 2;
  MaxCitiesUnderAttack = 5;
  InputFlags.KeySpace = 1;
  // Leaves one misplaced city, so the later count of 8 shows that the old objects were cleared and
  // a full set was built.
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].Kind == KindCity) ObjectTable[i].InUse = 0;  // every city gone
  }
  SpawnCity(0, 0);
  ObjectTable[PlayerSlot].HitPoints = 3;
  ScrollX = 4000;
  ScrollY = 100;
  Score = 12345;
  Lives = 2;
  TurnLatch = 1;

  EndLevel();
  StartLevel(3);
  EXPECT_EQ(Level, 3);
  EXPECT_EQ(Dying, 0);
  EXPECT_EQ(VelX, 0);
  EXPECT_EQ(VelY, 0);
  EXPECT_EQ(SlidePos, 528);
  EXPECT_EQ(Facing, 1);
  EXPECT_EQ(FrameCount, 0);
  EXPECT_EQ(EnemyCount, 0);
  EXPECT_EQ(WaveThreshold, 4);
  EXPECT_EQ(JammerState, 0);
  EXPECT_EQ(CitiesUnderAttack, 0);
  EXPECT_EQ(MaxCitiesUnderAttack, 2);
  EXPECT_EQ(InputFlags.KeySpace, 0);
  EXPECT_EQ(WrapX, 1);
  EXPECT_EQ(WrapY, 0);
  EXPECT_EQ(ScrollX, 0);
  EXPECT_EQ(ScrollY, 0);
  EXPECT_EQ(CountKind(KindCity), 8);
  EXPECT_EQ(Score, 12345) << "score and lives carry over";
  EXPECT_EQ(Lives, 2);
  EXPECT_EQ(TurnLatch, 1) << "not reset by a level start";
}

TEST_F(LevelTest, RowRatesPerLevel) {
  struct Case {
    int32_t level, row, rate;
  };
  // Rows on both sides of a change pin the edges of each band. The level 2 values fit 36 - 4 *
  // (row / 32) down to row 287, where 287 / 32 = 8 gives 4, then 0 up to row 351, then a rise back
  // to 36.
  const Case cases[] = {
      {1, 0, 32},   {1, 239, 32}, {1, 240, 16}, {1, 539, 16}, {1, 540, 32},
      {1, 639, 32}, {2, 0, 36},   {2, 31, 36},  {2, 32, 32},  {2, 287, 4},
      {2, 288, 0},  {2, 351, 0},  {2, 352, 4},  {2, 639, 36}, {3, 300, 16},
  };
  for (const Case& c : cases) {
    StartLevel(c.level);
    EXPECT_EQ(RowRate[c.row], c.rate) << "level " << c.level << " row " << c.row;
    EndLevel();
  }
}

TEST_F(LevelTest, EndLevelReleasesTheBackgroundOnlyOnceALevelWasBuilt) {
  EndLevel();  // nothing built yet: nothing to do
  EXPECT_EQ(BkgBuffer, nullptr);
  for (int32_t i = 0; i < 10; i++) {
    // Cycles through levels 1, 2 and 3, so a buffer left over from any of them would show.
    StartLevel(1 + i % 3);
    ASSERT_NE(BkgBuffer, nullptr);
    EndLevel();
    ASSERT_EQ(BkgBuffer, nullptr);
  }
}

TEST(CityTest, FrameShowsTheDamage) {
  ResetGameWorld();
  // Sized before SpawnCity, since the city takes its width from the frame.
  SetFrameSize(29, 160, 110);
  SpawnCity(800, 520);
  GameObject& c = ObjectTable[0];
  EXPECT_EQ(c.Width, 160);
  EXPECT_EQ(c.BoxLeft, 20);
  EXPECT_EQ(c.BoxBottom, 70);
  EXPECT_EQ(c.ExplosionStyle, 2);
  EXPECT_EQ(c.DebrisStyle, 6);
  EXPECT_EQ(c.Layer, 2);
  struct Case {
    int32_t hitPoints, frame;
  };
  // A new picture starts just below 75, 50 and 25. 32 - hitPoints / 25 fits every entry but 100,
  // which would give 28 and must stay at 29. Below zero the last picture stays.
  const Case cases[] = {{100, 29}, {75, 29}, {74, 30}, {72, 30}, {50, 30},
                        {49, 31},  {25, 31}, {24, 32}, {0, 32},  {-4, 32}};
  for (const Case& k : cases) {
    c.HitPoints = k.hitPoints;
    UpdateCity(0);
    EXPECT_EQ(c.Frame, k.frame) << "hit points " << k.hitPoints;
  }
}

}  // namespace
