/*
 * Drives a jammer by repeated update calls and checks its one-time change of JammerState and its
 * picture cycle.
 */
#include "game/enemies/jammer.h"

#include "enemy_fixture.h"

namespace {

class JammerTest : public EnemyTest {};

TEST_F(JammerTest, JamsTheRadarOnItsHundredthUpdate) {
  int32_t j = NextSlot();
  SpawnJammer(7000, 100);
  EXPECT_EQ(JammerState, 1);
  EXPECT_EQ(EnemyCount, 1);
  for (int32_t i = 1; i <= 99; ++i) {
    UpdateJammer(j);
    ASSERT_EQ(JammerState, 1) << i;
  }
  UpdateJammer(j);
  EXPECT_EQ(JammerState, 2);
  // Once jammed it stays so; a shot-down jammer (JammerState 0) is never jammed again by it.
  JammerState = 0;
  for (int32_t i = 0; i < 50; ++i) UpdateJammer(j);
  EXPECT_EQ(JammerState, 0);
  EXPECT_EQ(ObjectTable[j].X, 7000);
}

TEST_F(JammerTest, ShowsEachOfItsThreePicturesForThreeUpdates) {
  int32_t j = NextSlot();
  SpawnJammer(1000, 100);
  // Update n shows 56 + n / 3 % 3: n = 1 and 2 give 56, n = 3 gives 57 and n = 9 is back at 56.
  const int32_t want[] = {56, 56, 57, 57, 57, 58, 58, 58, 56, 56, 56, 57};
  for (int32_t f : want) {
    UpdateJammer(j);
    EXPECT_EQ(ObjectTable[j].Frame, f);
  }
}

}  // namespace
