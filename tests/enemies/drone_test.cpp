#include "game/enemies/drone.h"

#include "enemy_fixture.h"

namespace {

class DroneTest : public EnemyTest {};

struct AimCase {
  int32_t dx, dy;  // ship minus firer, screen pixels
  int32_t gun;
  int32_t wantVx, wantVy;
};

TEST_F(DroneTest, FireAtPlayerAimsAtTheShipAtAboutEightPixelsPerFrame) {
  const AimCase cases[] = {
      {0, -100, 1, 0, -256},   // straight above
      {10, 30, 1, 64, 192},    // n = 320: quotients 2 and 6
      {1, 1, 1, 128, 128},     // n = 16: 4 and 4
      {-1, 1, 2, -256, 256},   // gun factor doubles the speed
      {-300, -7, 1, -224, 0},  // -19200 / 2456 = -7, -448 / 2456 = 0
  };
  for (const AimCase& c : cases) {
    ResetObjects();
    PlaceShip(320 + c.dx, 200 + c.dy);
    int32_t firer = AllocObject(NoUpdate, 320, 200, 21, 21);
    int32_t bullet = NextSlot();
    PlayedSounds().clear();
    FireAtPlayer(firer, c.gun);
    const GameObject& b = ObjectTable[bullet];
    ASSERT_EQ(b.InUse, 1) << c.dx << "," << c.dy;
    EXPECT_EQ(b.Kind, KindEnemyShot);
    EXPECT_EQ(b.Var0, c.wantVx) << c.dx << "," << c.dy;
    EXPECT_EQ(b.Var1, c.wantVy) << c.dx << "," << c.dy;
    EXPECT_EQ(b.X, 320);  // from the firer's corner
    EXPECT_EQ(b.Y, 200);
    EXPECT_EQ(b.Frame, 25);
    EXPECT_EQ(b.Var2, 4);
    EXPECT_EQ(b.Layer, 9);
    EXPECT_EQ(CountSound(5), 1);
  }
}

TEST_F(DroneTest, FireAtPlayerAimsAcrossTheWrapAndNotAtItself) {
  ScrollX = 6200;
  MoveShip(100, 200);                                        // on screen at 300
  int32_t firer = AllocObject(NoUpdate, 6300, 200, 21, 21);  // on screen at 100
  int32_t bullet = NextSlot();
  FireAtPlayer(firer, 1);
  EXPECT_EQ(ObjectTable[bullet].Var0, 256);  // to the right, through the wrap point

  ResetObjects();
  PlaceShip(500, 200);
  PlayedSounds().clear();
  int32_t same = AllocObject(NoUpdate, 500, 200, 21, 21);
  FireAtPlayer(same, 1);
  EXPECT_TRUE(SlotsOfKind(KindEnemyShot).empty());
  EXPECT_EQ(CountSound(5), 0);
}

TEST_F(DroneTest, SpawnDrawsXStepThenYStep) {
  RandState = 1;
  for (int32_t i = 0; i < 4; ++i) Rand();  // next draws 19169 and 15724
  int32_t d = NextSlot();
  SpawnDrone(7000, 100, 1);
  EXPECT_EQ(ObjectTable[d].Var0, 1);  // 19169 mod 3 - 1
  EXPECT_EQ(ObjectTable[d].Var1, 0);  // 15724 mod 3 - 1
  EXPECT_EQ(ObjectTable[d].Var2, 1);
  EXPECT_EQ(ObjectTable[d].X, 7000);
  EXPECT_EQ(EnemyCount, 1);
}

TEST_F(DroneTest, UpdateCreepsBouncesWrapsAndAnimates) {
  int32_t d = NextSlot();
  SpawnDrone(6399, 49, 1);
  GameObject& o = ObjectTable[d];
  o.Var0 = 1;
  o.Var1 = 0;  // a level drone above 50 is sent down
  UpdateDrone(d);
  EXPECT_EQ(o.X, 0);
  EXPECT_EQ(o.Var1, 1);
  EXPECT_EQ(o.FixedX, 0);
  EXPECT_EQ(o.FixedY, 49 * 32);
  EXPECT_EQ(o.Frame, 22);
  const int32_t frames[] = {23, 24, 21, 22};
  for (int32_t f : frames) {
    UpdateDrone(d);
    EXPECT_EQ(o.Frame, f);
  }
  o.Y = 480;
  o.Var1 = 1;
  UpdateDrone(d);
  EXPECT_EQ(o.Y, 481);
  EXPECT_EQ(o.Var1, -1);

  // Both steps 0 between the altitudes: it never moves.
  o.X = 1000;
  o.Y = 200;
  o.Var0 = 0;
  o.Var1 = 0;
  for (int32_t i = 0; i < 50; ++i) UpdateDrone(d);
  EXPECT_EQ(o.X, 1000);
  EXPECT_EQ(o.Y, 200);
}

TEST_F(DroneTest, FiresOnlyOnTheViewOnOneDrawInFortyFive) {
  MoveShip(300, 300);
  int32_t d = NextSlot();
  SpawnDrone(400, 100, 1);
  ObjectTable[d].Var0 = 0;
  ObjectTable[d].Var1 = 0;

  uint32_t firing = StateGiving(45, 1);
  RandState = firing;
  UpdateDrone(d);
  EXPECT_EQ(SlotsOfKind(KindEnemyShot).size(), 1u);

  // A draw that is not 1 mod 45 does not fire.
  uint32_t quiet = StateGiving(45, 2);
  RandState = quiet;
  UpdateDrone(d);
  EXPECT_EQ(SlotsOfKind(KindEnemyShot).size(), 1u);

  // While the ship is dying the number is still drawn, but nothing is fired.
  Dying = 1;
  RandState = firing;
  UpdateDrone(d);
  EXPECT_EQ(SlotsOfKind(KindEnemyShot).size(), 1u);
  EXPECT_NE(RandState, firing);

  // Off the view nothing is drawn at all.
  Dying = 0;
  ObjectTable[d].X = 3000;
  RandState = firing;
  UpdateDrone(d);
  EXPECT_EQ(RandState, firing);
  EXPECT_EQ(SlotsOfKind(KindEnemyShot).size(), 1u);
}

TEST_F(DroneTest, SplitterStandsStillBeyondTheWorldAndFiresWithItsGunFactor) {
  MoveShip(0, 100);
  ScrollX = 6300;  // the ship is seen at 100, the splitter at 6500 at 200 (as x - W)
  int32_t s = NextSlot();
  SpawnSplitter(6500, 100, 2);
  EXPECT_EQ(ObjectTable[s].HitPoints, 5);
  EXPECT_EQ(EnemyCount, 1);
  RandState = StateGiving(45, 1);
  UpdateSplitter(s);
  EXPECT_EQ(ObjectTable[s].X, 6500);
  ASSERT_EQ(SlotsOfKind(KindEnemyShot).size(), 1u);
  // Ship 100 pixels to the left on screen (at 100 vs 200): full speed left, doubled.
  EXPECT_EQ(ObjectTable[SlotsOfKind(KindEnemyShot)[0]].Var0, -512);
}

TEST_F(DroneTest, BulletFliesAnimatesAndVanishesOffTheView) {
  MoveShip(300, 400);
  int32_t b = NextSlot();
  SpawnEnemyBullet(620, 100, 320, -32, 25, 4);
  GameObject& o = ObjectTable[b];
  UpdateEnemyBullet(b);
  EXPECT_EQ(o.FixedX, 620 * 32 + 320);
  EXPECT_EQ(o.X, 630);
  EXPECT_EQ(o.Y, 99);  // (3200 - 32) / 32
  EXPECT_EQ(o.Frame, 26);
  EXPECT_EQ(o.Dead, 0);
  UpdateEnemyBullet(b);  // x 640: past the view's right edge
  EXPECT_EQ(o.Frame, 27);
  EXPECT_EQ(o.Dead, 1);

  // The run wraps back to its first picture; x wraps round the world.
  int32_t c = NextSlot();
  SpawnEnemyBullet(6395, 100, 256, 0, 25, 4);
  ObjectTable[c].Frame = 28;
  ScrollX = 6200;
  UpdateEnemyBullet(c);
  EXPECT_EQ(ObjectTable[c].Frame, 25);
  EXPECT_EQ(ObjectTable[c].X, 3);
}

}  // namespace
