#include "game/enemies/city_attacker.h"

#include "enemy_fixture.h"

namespace {

class CityAttackerTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    MoveShip(3000, 100);  // well away from everything here
  }

  int32_t City(int32_t x) {
    int32_t slot = NextSlot();
    SpawnCity(x, 520);
    return slot;
  }

  int32_t Attacker(int32_t x, int32_t y, int32_t speed) {
    int32_t slot = NextSlot();
    SpawnCityAttacker(x, y, 2);
    ObjectTable[slot].Var0 = speed;
    return slot;
  }
};

TEST_F(CityAttackerTest, SpawnDrawsItsDirection) {
  RandState = 1;  // draws 41 (< 50: negated), then 18467 (67: kept)
  int32_t a = NextSlot();
  SpawnCityAttacker(1000, 120, 2);
  int32_t b = NextSlot();
  SpawnCityAttacker(1000, 120, 2);
  EXPECT_EQ(ObjectTable[a].Var0, -2);
  EXPECT_EQ(ObjectTable[b].Var0, 2);
  EXPECT_EQ(ObjectTable[a].Var4, -1);
  EXPECT_EQ(ObjectTable[a].Var5, 120);
  EXPECT_EQ(ObjectTable[a].Var6, 10);
  EXPECT_EQ(EnemyCount, 0);  // attackers never count
}

TEST_F(CityAttackerTest, LocksOnAsItsNosePassesTheCitysLeftEdge) {
  int32_t city = City(800);
  int32_t a = Attacker(700, 150, 2);
  const GameObject& o = ObjectTable[a];
  int32_t updates = 0;
  while (o.Var3 == AttackCruising && updates < 100) {
    UpdateCityAttacker(a);
    ++updates;
  }
  EXPECT_EQ(o.Var3, AttackDescending);
  EXPECT_EQ(o.X, 786);  // x + 13 = 799, within 2 of the city's 800
  EXPECT_EQ(o.Var4, city);
  EXPECT_EQ(o.Y, 152);  // the descent starts in the same update
  EXPECT_EQ(ObjectTable[city].Var1, 1);
  EXPECT_EQ(CitiesUnderAttack, 1);
  EXPECT_TRUE(MessageShown("Enemy in range of city!!"));
  EXPECT_EQ(CountSound(3), 1);
}

TEST_F(CityAttackerTest, PassesOverCitiesItMayNotTake) {
  struct Case {
    int32_t underAttack;
    int32_t cityFlag;
    int32_t speed;
    int32_t wantState;
  };
  const Case cases[] = {
      {2, 0, 2, AttackCruising},     // the limit of two is reached
      {0, 1, 2, AttackCruising},     // another attacker holds it
      {1, 0, -2, AttackDescending},  // flying left passes it as well
  };
  for (const Case& c : cases) {
    ResetObjects();
    PlaceShip(3000, 100);
    CitiesUnderAttack = c.underAttack;
    int32_t city = City(800);
    ObjectTable[city].Var1 = c.cityFlag;
    int32_t a = Attacker(c.speed > 0 ? 700 : 900, 150, c.speed);
    for (int32_t i = 0; i < 100; ++i) UpdateCityAttacker(a);
    EXPECT_EQ(ObjectTable[a].Var3, c.wantState) << c.underAttack << " " << c.cityFlag;
    EXPECT_EQ(ObjectTable[city].Var1, c.wantState == AttackCruising ? c.cityFlag : 1);
  }
}

TEST_F(CityAttackerTest, DescendsTo200AboveTheCityAndBombsEvery20Frames) {
  ScrollX = 400;  // the attacker is on the view
  int32_t city = City(800);
  int32_t a = Attacker(786, 300, 2);
  GameObject& o = ObjectTable[a];
  o.Var3 = AttackDescending;
  o.Var4 = city;
  CitiesUnderAttack = 1;
  for (int32_t i = 0; i < 10; ++i) UpdateCityAttacker(a);
  EXPECT_EQ(o.Y, 320);
  EXPECT_EQ(o.Var3, AttackBombing);
  EXPECT_EQ(CountSound(4), 1);
  EXPECT_TRUE(MessageShown("CITY UNDER ATTACK!!!"));

  // The bombing block already counted the update in which the descent ended.
  EXPECT_EQ(o.Var7, 1);
  for (int32_t i = 0; i < 18; ++i) UpdateCityAttacker(a);
  EXPECT_TRUE(SlotsOfKind(KindEnemyShot).empty());
  UpdateCityAttacker(a);
  std::vector<int32_t> bombs = SlotsOfKind(KindEnemyShot);
  ASSERT_EQ(bombs.size(), 2u);
  EXPECT_EQ(ObjectTable[bombs[0]].X, 786 + 74);
  EXPECT_EQ(ObjectTable[bombs[1]].X, 786 + 82);
  EXPECT_EQ(ObjectTable[bombs[0]].Y, 330);
  EXPECT_EQ(ObjectTable[bombs[0]].Var1, 512);
  EXPECT_EQ(ObjectTable[bombs[0]].Var3, 12);
  EXPECT_EQ(ObjectTable[city].HitPoints, 96);
  EXPECT_EQ(CountSound(6), 1);
  EXPECT_EQ(o.X, 786);  // no sideways motion while descending or bombing

  // Out of the view horizontally the drop is silent; the city still loses its points.
  ScrollX = 2000;
  for (int32_t i = 0; i < 20; ++i) UpdateCityAttacker(a);
  EXPECT_EQ(CountSound(6), 1);
  EXPECT_EQ(ObjectTable[city].HitPoints, 92);

  // The run goes on until the 25th pair: the city falls in the 500th update spent bombing,
  // counting the one in which the descent ended.
  int32_t bombingUpdates = 1 + 19 + 20;
  while (o.Var3 == AttackBombing && bombingUpdates < 1000) {
    UpdateCityAttacker(a);
    ++bombingUpdates;
  }
  EXPECT_EQ(bombingUpdates, 500);
  EXPECT_EQ(ObjectTable[city].Dead, 1);
  EXPECT_EQ(SlotsOfKind(KindEnemyShot).size(), 50u);  // bombs are never updated here
}

TEST_F(CityAttackerTest, DestroysTheCityThenClimbsBackAndCruises) {
  ScrollX = 2000;  // off the view: the messages and the last sound come anyway
  int32_t city = City(800);
  int32_t a = Attacker(786, 320, -2);
  GameObject& o = ObjectTable[a];
  o.Var5 = 150;
  o.Var3 = AttackBombing;
  o.Var4 = city;
  o.Var7 = 19;
  ObjectTable[city].Var1 = 1;
  ObjectTable[city].HitPoints = 4;
  CitiesUnderAttack = 1;
  UpdateCityAttacker(a);
  EXPECT_EQ(ObjectTable[city].Dead, 1);
  EXPECT_EQ(CitiesUnderAttack, 0);
  EXPECT_EQ(o.Var4, -1);
  EXPECT_EQ(o.Var3, AttackCruising);
  EXPECT_TRUE(MessageShown("City destroyed."));
  EXPECT_EQ(CountSound(9), 1);

  UpdateCityAttacker(a);
  EXPECT_EQ(o.X, 784);
  EXPECT_EQ(o.Y, 318);
  EXPECT_EQ(o.FixedY, 318 * 32);
  for (int32_t i = 0; i < 200; ++i) UpdateCityAttacker(a);
  EXPECT_EQ(o.Y, 150);  // back at its own altitude, and no further
}

TEST_F(CityAttackerTest, ATargetOutsideTheTableSendsItBackToCruising) {
  int32_t a = Attacker(1500, 150, 2);
  for (int32_t bad : {-1, ObjectTableSize}) {
    ObjectTable[a].Var3 = AttackBombing;
    ObjectTable[a].Var4 = bad;
    ObjectTable[a].Var7 = 19;
    UpdateCityAttacker(a);
    EXPECT_EQ(ObjectTable[a].Var3, AttackCruising) << bad;
    EXPECT_TRUE(SlotsOfKind(KindEnemyShot).empty()) << bad;
  }
}

TEST_F(CityAttackerTest, AHitShowsTheHitPictureForOneFrame) {
  int32_t a = Attacker(1500, 150, 2);
  GameObject& o = ObjectTable[a];
  o.HitPoints = 9;
  UpdateCityAttacker(a);
  EXPECT_EQ(o.Frame, 34);
  EXPECT_EQ(o.Var6, 9);
  UpdateCityAttacker(a);
  EXPECT_EQ(o.Frame, 33);
}

TEST_F(CityAttackerTest, WreckFallsFasterPuffsSmokeAndBlowsUpOnTheGround) {
  int32_t a = Attacker(1500, 100, 0);
  GameObject& o = ObjectTable[a];
  o.Var3 = AttackWreck;
  o.Var7 = 0;
  RandState = 1;
  int32_t updates = 0;
  while (o.Dead == 0 && updates < 100) {
    UpdateCityAttacker(a);
    ++updates;
    EXPECT_EQ(o.Frame, 34);
    EXPECT_EQ(o.X, 1500);
  }
  // The first update moves it by its speed of 0 and only then speeds it up: after 2k + 1
  // updates it has fallen k x (k + 1) pixels, 462 after the 43rd.
  EXPECT_EQ(updates, 43);
  EXPECT_EQ(o.Y, 562);
  EXPECT_EQ(o.FixedX, 1500 * 32);

  int32_t puffs = 0;
  int32_t blasts = 0;
  for (int32_t s : SlotsOfKind(KindAnimation)) {
    if (ObjectTable[s].BaseFrame == 38) ++puffs;
    if (ObjectTable[s].BaseFrame == 43) ++blasts;
  }
  EXPECT_EQ(puffs, 22 * 3);  // three puffs every second update
  EXPECT_EQ(blasts, 1);
  EXPECT_EQ(CountSound(2), 1);

  std::vector<int32_t> debris = SlotsOfKind(KindDebris);
  ASSERT_EQ(debris.size(), 10u);
  // Draws 41, 18467, 6334, 26500: y velocity, x velocity, x offset, frame.
  const GameObject& first = ObjectTable[debris[0]];
  EXPECT_EQ(first.Var1, -11);
  EXPECT_EQ(first.Var0, 2);
  EXPECT_EQ(first.X, 1500 + 94);
  EXPECT_EQ(first.Y, 562 + 70);
  EXPECT_EQ(first.BaseFrame, 52);
  for (int32_t s : debris) {
    EXPECT_LE(ObjectTable[s].Var1, -10);
    EXPECT_GE(ObjectTable[s].Var1, -19);
  }
}

TEST_F(CityAttackerTest, BombFallsTwelveFramesAndIsGone) {
  int32_t b = NextSlot();
  SpawnBomb(1000, 100, 0, 512, 35, 1, 12);
  GameObject& o = ObjectTable[b];
  EXPECT_EQ(o.Layer, 1);
  EXPECT_EQ(o.BoxTop, 40);
  for (int32_t i = 1; i <= 12; ++i) {
    EXPECT_EQ(o.Dead, 0) << i;
    UpdateBomb(b);
    EXPECT_EQ(o.Y, 100 + 16 * i);
    EXPECT_EQ(o.Frame, 35);
  }
  EXPECT_EQ(o.Dead, 1);  // off the view all along, and still it lived its twelve frames
}

}  // namespace
