// Each enemy kind's constants pinned as the game has them, through its real spawner: a changed
// hit point, score, frame, layer, box, explosion, blip or alert shows here first.
#include "game/enemies/kinds.h"

#include <functional>

#include "enemy_fixture.h"
#include "game/enemies/city_attacker.h"
#include "game/enemies/drone.h"
#include "game/enemies/fighter.h"
#include "game/enemies/jammer.h"

namespace {

// One row of expected constants. The spawner's result is dropped, so the test has to learn the
// object's slot by itself.
struct KindCase {
  const char* name;
  std::function<void()> spawn;
  int32_t kind, frame, layer, boxLeft, boxTop, boxRight, boxBottom;
  int32_t points, hitPoints, damage, explosion, debris, blip, alert;
};

class EnemyKindsTest : public EnemyTest {};

TEST_F(EnemyKindsTest, EachKindSpawnsWithItsConstants) {
  // Values go by position, in the order of the fields. For the fighter: kind 100, frame 4, layer
  // 5, box 5, 5 to 28, 28, then 999 points, 1 hit point, damage 2, explosion 1, debris 1, blip 15
  // and alert 8. A new field in KindCase shifts what follows it in these rows.
  const KindCase cases[] = {
      {"fighter", [] { SpawnFighter(1000, 100, 1); }, 100, 4, 5, 5, 5, 28, 28, 999, 1, 2, 1, 1, 15,
       8},
      {"drone", [] { SpawnDrone(1000, 100, 1); }, 101, 21, 5, 2, 2, 34, 18, 25, 1, 2, 1, 1, 17, 8},
      {"city attacker", [] { SpawnCityAttacker(1000, 100, 2); }, 102, 33, 5, 30, 5, 130, 48, 60, 10,
       10, 0, 0, 16, 8},
      {"splitter", [] { SpawnSplitter(1000, 100, 1); }, 103, 59, 5, 4, 4, 27, 27, 40, 5, 1, 1, 0,
       15, 8},
      {"splinter", [] { SpawnSplinter(1000, 100, 2, 192, 192); }, 104, 60, 5, 2, 2, 19, 19, 25, 1,
       1, 1, 0, 15, -1},
      {"jammer", [] { SpawnJammer(1000, 100); }, 105, 56, 7, 4, 4, 25, 31, 60, 5, 0, 1, 2, 14, 10},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Asked before the spawn, since afterwards the next slot would no longer be the one the new
    // object sits in.
    const int32_t slot = NextSlot();
    c.spawn();
    const GameObject& o = ObjectTable[slot];
    EXPECT_EQ(o.Kind, c.kind);
    EXPECT_EQ(o.BaseFrame, c.frame);
    EXPECT_EQ(o.Frame, c.frame);
    EXPECT_EQ(o.Layer, c.layer);
    EXPECT_EQ(o.BoxLeft, c.boxLeft);
    EXPECT_EQ(o.BoxTop, c.boxTop);
    EXPECT_EQ(o.BoxRight, c.boxRight);
    EXPECT_EQ(o.BoxBottom, c.boxBottom);
    EXPECT_EQ(o.Points, c.points);
    EXPECT_EQ(o.HitPoints, c.hitPoints);
    EXPECT_EQ(o.Damage, c.damage);
    EXPECT_EQ(o.ExplosionStyle, c.explosion);
    EXPECT_EQ(o.DebrisStyle, c.debris);
    EXPECT_EQ(o.Dead, 0);
    EXPECT_EQ(RadarBlipFrame(o.Kind), c.blip);
    // ASSERT and not EXPECT, because the line below dereferences the result and a null would crash
    // the run.
    ASSERT_NE(FindEnemyKind(o.Kind), nullptr);
    EXPECT_EQ(FindEnemyKind(o.Kind)->AlertSound, c.alert);
  }
}

TEST_F(EnemyKindsTest, TheRadarShowsTheShipAndCitiesWhiteAndNothingElseOutsideTheEnemies) {
  EXPECT_EQ(RadarBlipFrame(KindPlayer), 14);
  EXPECT_EQ(RadarBlipFrame(KindCity), 14);
  // Kinds that are not enemies must give -1 for the blip and a null record, so callers can tell
  // them apart.
  for (int32_t kind : {0, KindShot, KindAnimation, KindDebris, KindEnemyShot}) {
    EXPECT_EQ(RadarBlipFrame(kind), -1) << kind;
    EXPECT_EQ(FindEnemyKind(kind), nullptr) << kind;
  }
}

}  // namespace
