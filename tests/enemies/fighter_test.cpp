#include "game/enemies/fighter.h"

#include "enemy_fixture.h"

namespace {

class FighterTest : public EnemyTest {
 protected:
  int32_t Fighter(int32_t x, int32_t y, int32_t agility) {
    int32_t slot = NextSlot();
    SpawnFighter(x, y, agility);
    return slot;
  }
};

TEST_F(FighterTest, SpawnDrawsCruiseAltitudeAndCounts) {
  RandState = 1;  // first draw 41: 41 mod 320 + 160
  int32_t f = Fighter(1000, 50, 3);
  const GameObject& o = ObjectTable[f];
  EXPECT_EQ(o.Kind, KindFighter);
  EXPECT_EQ(o.Var2, 201);
  EXPECT_EQ(o.Var3, 3);
  EXPECT_EQ(o.Points, 999);
  EXPECT_EQ(o.Frame, 4);
  EXPECT_EQ(EnemyCount, 1);
  EXPECT_EQ(Rand(), 18467);  // exactly one number was drawn
}

struct SteerCase {
  int32_t shipX, fighterX;
  int32_t wantVx, wantFrame;
};

TEST_F(FighterTest, SteersTheShorterWayAndKeepsFrameWhenLevel) {
  const SteerCase cases[] = {
      {2000, 1000, 4, 4},  // ship to the right
      {300, 1000, -4, 5},  // ship to the left
      {6300, 100, -4, 5},  // 200 pixels left across the wrap, not 6200 to the right
      {100, 6300, 4, 4},   // and the other way round
      {1000, 1000, 0, 5},  // level: velocity and frame kept
  };
  for (const SteerCase& c : cases) {
    ResetObjects();
    PlaceShip(c.shipX, 200);
    int32_t f = Fighter(c.fighterX, 200, 1);
    ObjectTable[f].Frame = 5;
    UpdateFighter(f);
    EXPECT_EQ(ObjectTable[f].Var0, c.wantVx) << c.shipX << " " << c.fighterX;
    EXPECT_EQ(ObjectTable[f].Frame, c.wantFrame) << c.shipX << " " << c.fighterX;
  }
}

TEST_F(FighterTest, HorizontalSpeedIsCappedByAgility) {
  for (int32_t agility : {1, 3}) {
    ResetObjects();
    PlaceShip(3000, 200);  // 2000 to the right is nearer than 4400 to the left
    int32_t f = Fighter(1000, 200, agility);
    int32_t frames = 0;
    while (ObjectTable[f].Var0 < 100 * agility) {
      UpdateFighter(f);
      ++frames;
    }
    EXPECT_EQ(frames, 25) << agility;
    for (int32_t i = 0; i < 10; ++i) {
      UpdateFighter(f);
      EXPECT_EQ(ObjectTable[f].Var0, 100 * agility);
    }
  }
}

TEST_F(FighterTest, OffToTheSideItHoldsItsCruiseAltitudeOnViewItChasesTheShip) {
  MoveShip(300, 10);
  int32_t f = Fighter(2000, 200, 3);  // off the view to the right, within its height
  ObjectTable[f].Var2 = 400;          // below it; the ship is above
  for (int32_t i = 0; i < 40; ++i) UpdateFighter(f);
  EXPECT_EQ(ObjectTable[f].Var1, 100);  // drifting down at the cruise cap, 4 a frame
  EXPECT_GT(ObjectTable[f].Y, 200);

  // One column on the view is enough to turn to the ship, at 4 x agility.
  GameObject& o = ObjectTable[f];
  o.X = 639;
  o.FixedX = o.X * 32;
  o.Var0 = 0;
  UpdateFighter(f);
  EXPECT_EQ(o.Var1, 100 - 12);

  // Out of the view's height band it chases too, whatever its x.
  o.X = 3000;
  o.FixedX = o.X * 32;
  o.Y = 460;
  o.FixedY = o.Y * 32;
  o.Var1 = 0;
  UpdateFighter(f);
  EXPECT_EQ(o.Var1, -12);
}

TEST_F(FighterTest, WorldEdgesStopTheVelocityNotThePosition) {
  MoveShip(300, -100);
  int32_t f = Fighter(300, 2, 1);
  GameObject& o = ObjectTable[f];
  o.FixedY = 64;
  o.Var1 = -200;
  UpdateFighter(f);
  EXPECT_EQ(o.FixedY, -136);  // overshoots
  EXPECT_EQ(o.Y, -4);         // truncated toward zero
  EXPECT_EQ(o.Var1, 0);
  // Next frame the steering may move it again.
  MoveShip(300, 300);
  UpdateFighter(f);
  EXPECT_EQ(o.Var1, 4);

  MoveShip(300, 900);
  o.Y = 608;
  o.FixedY = 608 * 32 + 10;
  o.Var1 = 200;
  UpdateFighter(f);
  EXPECT_EQ(o.Var1, 0);
  EXPECT_EQ(o.FixedY, 608 * 32 + 210);
}

TEST_F(FighterTest, FirstUpdateWrapsASpawnBeyondTheWorld) {
  int32_t f = Fighter(6500, 200, 1);
  UpdateFighter(f);
  EXPECT_GE(ObjectTable[f].X, 0);
  EXPECT_LT(ObjectTable[f].X, 6400);
  EXPECT_EQ(ObjectTable[f].X, ObjectTable[f].FixedX / 32);
  EXPECT_EQ(ObjectTable[f].FixedX, (6500 * 32 + ObjectTable[f].Var0) - 6400 * 32);
}

TEST_F(FighterTest, SplinterStartsWithItsVelocityAndNeverCruises) {
  MoveShip(300, 10);
  int32_t s = NextSlot();
  SpawnSplinter(3000, 200, 2, -192, 192);  // off to the side, within the view's height
  const GameObject& o = ObjectTable[s];
  EXPECT_EQ(o.Kind, KindSplinter);
  EXPECT_EQ(o.Points, 25);
  EXPECT_EQ(EnemyCount, 1);
  UpdateSplinter(s);
  EXPECT_EQ(o.Var0, -192 - 8);  // ship to the left
  EXPECT_EQ(o.Var1, 192 - 8);   // ship above: chases even off the view
  EXPECT_EQ(o.FixedX, 3000 * 32 - 200);
  EXPECT_EQ(o.Frame, 60);
  for (int32_t i = 0; i < 60; ++i) UpdateSplinter(s);
  EXPECT_GE(o.Var0, -200);  // 100 x agility 2
  EXPECT_GE(o.Var1, -200);
  EXPECT_EQ(o.Frame, 60);
}

}  // namespace
