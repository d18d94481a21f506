/*
 * Checks what a destroyed or shot-down object leaves behind: debris, fireballs, splinters, score
 * and enemy counts, and how debris and animations then run and end. Where results are random, a
 * test copies the generator state before the call and replays the draws, so the number and order
 * of draws in the game code are part of what is checked. Objects are found again by kind in slot
 * order, which in a freshly reset table is the order of creation.
 */
#include "game/destroy.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_world.h"

namespace {

class DestroyTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameWorld(); }

  // An object of the given size and styles, in view.
  int32_t Target(int32_t w, int32_t h, int32_t explosion, int32_t debris, int32_t x = 200,
                 int32_t y = 100) {
    // The frame must be sized before the allocation, because AllocObject copies the width and
    // height of the base frame into the object.
    SetFrameSize(70, w, h);
    int32_t slot = AllocObject(NoUpdate, x, y, 70, 70);
    GameObject& o = ObjectTable[slot];
    o.Kind = KindFighter;
    o.ExplosionStyle = explosion;
    o.DebrisStyle = debris;
    return slot;
  }

  // Returns pointers into the live table, in slot order. They show later changes to the slots, so
  // read them before the next ResetGameWorld. Dead objects are included as long as their slot is
  // in use.
  std::vector<const GameObject*> All(int32_t kind) {
    std::vector<const GameObject*> out;
    for (int32_t i = 0; i < ObjectTableSize; i++) {
      if (ObjectTable[i].InUse && ObjectTable[i].Kind == kind) out.push_back(&ObjectTable[i]);
    }
    return out;
  }
};

TEST_F(DestroyTest, DebrisCountsPerStyle) {
  struct Case {
    int32_t style, pieces;
  };
  const Case cases[] = {{0, 0}, {1, 3}, {2, 6}, {3, 10}, {4, 50}, {5, 6}, {6, 10}, {7, 0}};
  for (const Case& c : cases) {
    // Pieces stay in the table, so without a reset each style would also count those of the styles
    // before it.
    ResetGameWorld();
    int32_t t = Target(40, 40, 0, c.style);
    DestroyObject(t);
    EXPECT_EQ(ObjectTable[t].Dead, 1);
    EXPECT_EQ(CountKind(KindDebris), c.pieces) << "style " << c.style;
    EXPECT_EQ(CountKind(KindAnimation), 0);
  }
}

TEST_F(DestroyTest, DebrisDrawsInTheGivenOrder) {
  // The offset ranges are the target's size less 32: 80 - 32 = 48 across and 50 - 32 = 18 down.
  int32_t t = Target(80, 50, 0, 1);  // x offsets r mod 48, y offsets r mod 18
  // Must be copied before DestroyObject, which advances RandState.
  RandCopy r{RandState};
  DestroyObject(t);
  std::vector<const GameObject*> pieces = All(KindDebris);
  ASSERT_EQ(pieces.size(), 3u);
  for (const GameObject* p : pieces) {
    // Each draw has its own statement to fix the order: vertical speed, horizontal speed, y
    // offset, x offset, picture. Speeds run from -10 to 4 down and from -10 to 9 across, and the
    // picture is one of frames 52 to 55.
    const int32_t dy = r.Next() % 15 - 10;
    const int32_t dx = r.Next() % 20 - 10;
    const int32_t oy = r.Next() % 18;
    const int32_t ox = r.Next() % 48;
    const int32_t frame = 52 + r.Next() % 4;
    EXPECT_EQ(p->Var1, dy);
    EXPECT_EQ(p->Var0, dx);
    EXPECT_EQ(p->Y, 100 + oy);
    EXPECT_EQ(p->X, 200 + ox);
    EXPECT_EQ(p->Frame, frame);
    EXPECT_EQ(p->BaseFrame, frame);
    EXPECT_EQ(p->Var2, 1);
    EXPECT_EQ(p->Var3, 0);
    EXPECT_EQ(p->Layer, 3);
  }
  EXPECT_EQ(RandState, r.x) << "no draw beyond the pieces'";
}

TEST_F(DestroyTest, SmallTargetThrowsEveryPieceFromItsCorner) {
  // At 28 x 28 the size less 32 is negative, which leaves no range to draw an offset from, so the
  // pieces start at the object's own position.
  int32_t t = Target(28, 28, 0, 2);
  DestroyObject(t);
  for (const GameObject* p : All(KindDebris)) {
    EXPECT_EQ(p->X, 200);
    EXPECT_EQ(p->Y, 100);
  }
}

TEST_F(DestroyTest, ExplosionPlacement) {
  struct Case {
    int32_t w, h, style, first, last, dx, dy;
  };
  // Traced: the small fireball sits at (48 - 64) / 2 = -8 and (32 - 64) / 2 = -16. For the large
  // one (110 - 120) / 2 is -5, and subtracting it gives +5. In the last case -31 / 2 is -15, where
  // a right shift or a floor would give -16.
  const Case cases[] = {
      {48, 32, 1, 6, 13, -8, -16},    // small fireball, centred
      {160, 110, 2, 43, 51, -20, 5},  // large blast: y is Y - (h - 120) / 2
      {33, 33, 1, 6, 13, -15, -15},   // (33 - 64) / 2 truncates toward zero
  };
  for (const Case& c : cases) {
    ResetGameWorld();
    DestroyObject(Target(c.w, c.h, c.style, 0));
    std::vector<const GameObject*> anims = All(KindAnimation);
    ASSERT_EQ(anims.size(), 1u);
    const GameObject& a = *anims[0];
    EXPECT_EQ(a.X, 200 + c.dx) << c.w << "x" << c.h;
    EXPECT_EQ(a.Y, 100 + c.dy) << c.w << "x" << c.h;
    EXPECT_EQ(a.Frame, c.first);
    // Var2 and Var3 hold the first and last picture, Var1 the updates each picture is shown for,
    // and Var4 the number of runs.
    EXPECT_EQ(a.Var2, c.first);
    EXPECT_EQ(a.Var3, c.last);
    EXPECT_EQ(a.Var1, 3);
    EXPECT_EQ(a.Var4, 1);
    EXPECT_EQ(a.Layer, 4);
  }
}

TEST_F(DestroyTest, CityBlastsAndThrowsTenPiecesUpward) {
  int32_t t = Target(160, 110, 2, 6);
  RandCopy r{RandState};
  DestroyObject(t);
  EXPECT_EQ(All(KindAnimation).size(), 1u);
  std::vector<const GameObject*> pieces = All(KindDebris);
  ASSERT_EQ(pieces.size(), 10u);
  for (const GameObject* p : pieces) {
    // Same draw order as ordinary debris but other ranges: the vertical speed is -19 to -10, so no
    // piece starts downward, and the horizontal speed is -5 to 4. The blast takes no draw ahead of
    // the pieces.
    const int32_t dy = -((r.Next() % 10) + 10);
    const int32_t dx = r.Next() % 10 - 5;
    const int32_t oy = r.Next() % 78;
    const int32_t ox = r.Next() % 128;
    const int32_t frame = 52 + r.Next() % 4;
    EXPECT_LT(p->Var1, 0);
    EXPECT_EQ(p->Var1, dy);
    EXPECT_EQ(p->Var0, dx);
    EXPECT_EQ(p->Y, 100 + oy);
    EXPECT_EQ(p->X, 200 + ox);
    EXPECT_EQ(p->Frame, frame);
  }
}

TEST_F(DestroyTest, OffScreenDestructionStillLeavesItsRemains) {
  int32_t t = Target(32, 32, 1, 1, 3000, 100);
  // Guards the premise: with the camera at 0, x = 3000 must lie outside the view, or the test
  // would show nothing about off-screen targets.
  ASSERT_EQ(IsOnScreenX(t), 0);
  DestroyObject(t);
  EXPECT_EQ(CountKind(KindAnimation), 1);
  EXPECT_EQ(CountKind(KindDebris), 3);
}

TEST_F(DestroyTest, HitSparkLandsInsideTheTarget) {
  int32_t t = Target(100, 60, 1, 1);
  RandCopy r{RandState};
  HitSpark(t);
  // A spark takes the same five draws as one piece of debris, with offsets below 60 - 32 = 28 and
  // 100 - 32 = 68.
  const int32_t dy = r.Next() % 15 - 10;
  const int32_t dx = r.Next() % 20 - 10;
  const int32_t oy = r.Next() % 28;
  const int32_t ox = r.Next() % 68;
  const int32_t frame = 52 + r.Next() % 4;
  std::vector<const GameObject*> sparks = All(KindDebris);
  ASSERT_EQ(sparks.size(), 1u);
  const GameObject& s = *sparks[0];
  EXPECT_EQ(s.Var1, dy);
  EXPECT_EQ(s.Var0, dx);
  EXPECT_EQ(s.Y, 100 + oy);
  EXPECT_EQ(s.X, 200 + ox);
  EXPECT_EQ(s.Frame, frame);
  EXPECT_EQ(s.Layer, 8);
  EXPECT_EQ(s.Var2, 1);
  // The target has explosion and debris styles set, yet a spark neither kills it nor sets them
  // off.
  EXPECT_EQ(ObjectTable[t].Dead, 0);
  EXPECT_EQ(CountKind(KindAnimation), 0);
}

TEST_F(DestroyTest, ShotDownByKind) {
  SetFrameSize(4, 32, 32);
  SetFrameSize(60, 21, 21);
  struct Case {
    int32_t kind, jammer, enemyCount, splinters;
  };
  const Case cases[] = {
      {KindFighter, 2, 9, 0},   {KindDrone, 2, 9, 0},
      {KindSplinter, 2, 9, 0},  {KindJammer, 0, 9, 0},  // the radar works again
      {KindSplitter, 2, 13, 4},                         // one gone, four added
  };
  for (const Case& c : cases) {
    ResetGameWorld();
    EnemyCount = 10;
    JammerState = 2;
    Score = 1000;
    int32_t t = PlaceEnemy(c.kind, 500, 200, 0);
    // Set after PlaceEnemy, which zeroes the points.
    ObjectTable[t].Points = 40;
    ShootDown(t);
    EXPECT_EQ(ObjectTable[t].Dead, 1) << c.kind;
    EXPECT_EQ(Score, 1040) << c.kind;
    EXPECT_EQ(JammerState, c.jammer) << c.kind;
    EXPECT_EQ(EnemyCount, c.enemyCount) << c.kind;
    // A dead target keeps its slot and is still counted, so a splinter that was shot down is taken
    // off its own total.
    EXPECT_EQ(CountKind(KindSplinter) - (c.kind == KindSplinter ? 1 : 0), c.splinters) << c.kind;
  }
}

TEST_F(DestroyTest, SplitterBreaksIntoFourSplinters) {
  SetFrameSize(4, 32, 32);
  int32_t t = PlaceEnemy(KindSplitter, 500, 200, 0);
  ShootDown(t);
  struct Piece {
    int32_t x, y, vx, vy;
  };
  // Pieces start 25 right or 15 left of the splitter and likewise 25 below or 15 above, each
  // moving away from the middle. The order is that of creation, and the slot order of All relies
  // on it.
  const Piece expected[] = {
      {525, 225, 192, 192}, {485, 225, -192, 192}, {525, 185, 192, -192}, {485, 185, -192, -192}};
  std::vector<const GameObject*> got = All(KindSplinter);
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(got[i]->X, expected[i].x) << i;
    EXPECT_EQ(got[i]->Y, expected[i].y) << i;
    EXPECT_EQ(got[i]->Var0, expected[i].vx) << i;
    EXPECT_EQ(got[i]->Var1, expected[i].vy) << i;
  }
}

// A generator state whose next draw mod 100 is below 50 (wreck) or not.
uint32_t StateForRoll(bool below50) {
  // Returns the state before the draw, so the code under test makes that same draw itself. State 1
  // draws 41 and serves for true; states 1 to 3 draw 41, 45 and 48, so false gives state 4, which
  // draws 51.
  for (uint32_t s = 1;; s++) {
    RandCopy r{s};
    if ((r.Next() % 100 < 50) == below50) return s;
  }
}

class CityAttackerDownTest : public DestroyTest {
 protected:
  void SetUp() override {
    // Must come first: the base reset empties the table and zeroes the counters filled in below.
    DestroyTest::SetUp();
    SetFrameSize(33, 160, 50);
    SetFrameSize(29, 160, 110);
    city = AllocObject(NoUpdate, 800, 520, 29, 29);
    ObjectTable[city].Kind = KindCity;
    // The link between the two objects is kept in three places that must agree: this mark on the
    // city, CitiesUnderAttack, and the city's slot in the attacker's Var4.
    ObjectTable[city].Var1 = 1;
    CitiesUnderAttack = 1;
    attacker = AllocObject(NoUpdate, 900, 300, 33, 33);
    GameObject& a = ObjectTable[attacker];
    a.Kind = KindCityAttacker;
    a.Points = 60;
    a.ExplosionStyle = 0;
    a.DebrisStyle = 0;
    a.Var0 = 2;
    a.Var3 = 2;  // bombing
    a.Var4 = city;
    EnemyCount = 5;
  }

  int32_t city = 0;
  int32_t attacker = 0;
};

TEST_F(CityAttackerDownTest, WreckStaysAndFreesItsCity) {
  // Replaces the state the reset left behind. A roll below 50 keeps the attacker as a wreck.
  RandState = StateForRoll(true);
  ShootDown(attacker);
  const GameObject& a = ObjectTable[attacker];
  EXPECT_EQ(a.Dead, 0);
  EXPECT_EQ(a.Var3, 3);
  EXPECT_EQ(a.Var0, 0);
  EXPECT_EQ(ObjectTable[city].Var1, 0);
  EXPECT_EQ(CitiesUnderAttack, 0);
  EXPECT_EQ(Score, 60);
  EXPECT_EQ(EnemyCount, 5) << "attackers never count";
  std::vector<const GameObject*> fireballs = All(KindAnimation);
  ASSERT_EQ(fireballs.size(), 3u);
  // The fireballs are 28 apart around the middle one, which is centred on the 160-wide attacker:
  // (160 - 64) / 2 = 48.
  const int32_t dxs[] = {20, 48, 76};
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(fireballs[i]->X, 900 + dxs[i]);
    EXPECT_EQ(fireballs[i]->Y, 298);
    EXPECT_EQ(fireballs[i]->Layer, 6);
  }
  EXPECT_EQ(CountKind(KindDebris), 0);

  // Hit again as a wreck: points again, nothing else.
  ShootDown(attacker);
  EXPECT_EQ(Score, 120);
  EXPECT_EQ(a.Dead, 0);
  EXPECT_EQ(CountKind(KindAnimation), 3);
  // Still 0 and not -1: the first hit already released the city, so a wreck must not release it
  // again.
  EXPECT_EQ(CitiesUnderAttack, 0);
}

TEST_F(CityAttackerDownTest, OtherwiseItBreaksUp) {
  ObjectTable[attacker].Var3 = 0;  // cruising: no city to free
  ObjectTable[attacker].Var4 = -1;
  RandState = StateForRoll(false);
  RandCopy r{RandState};
  // The first draw is the wreck roll, and the debris draws follow it.
  r.Next();
  ShootDown(attacker);
  EXPECT_EQ(ObjectTable[attacker].Dead, 1);
  EXPECT_EQ(ObjectTable[city].Var1, 1);
  EXPECT_EQ(CitiesUnderAttack, 1);
  std::vector<const GameObject*> pieces = All(KindDebris);
  // DebrisStyle is 0 here, so these ten pieces come from the attacker's own break-up and not from
  // its style.
  ASSERT_EQ(pieces.size(), 10u);
  for (const GameObject* p : pieces) {
    const int32_t dy = r.Next() % 15 - 10;
    const int32_t dx = r.Next() % 20 - 10;
    // Pieces start 32 to 95 in from the left edge. The height takes no draw: it is fixed at 300 +
    // 40.
    const int32_t ox = r.Next() % 64 + 32;
    const int32_t frame = 52 + r.Next() % 4;
    EXPECT_EQ(p->Var1, dy);
    EXPECT_EQ(p->Var0, dx);
    EXPECT_EQ(p->X, 900 + ox);
    EXPECT_EQ(p->Y, 340);
    EXPECT_EQ(p->Frame, frame);
    EXPECT_EQ(p->Layer, 3);
  }
}

TEST_F(DestroyTest, AnimationRunsItsFramesAndEndsOnTheLast) {
  SpawnAnimation(10, 10, 6, 13, 3, 1, 4);
  int32_t slot = 0;
  std::vector<int32_t> frames;
  int32_t updates = 0;
  // The limit of 100 ends the loop even if the animation never dies.
  while (ObjectTable[slot].Dead == 0 && updates < 100) {
    UpdateAnimation(slot);
    frames.push_back(ObjectTable[slot].Frame);
    updates++;
  }
  // Eight pictures, 6 to 13, of three updates each make 24. The picture changes on each third
  // update, so index 2 already shows 7, and the last update marks the object dead while it still
  // shows 13.
  EXPECT_EQ(updates, 24);
  EXPECT_EQ(frames.back(), 13);
  EXPECT_EQ(frames[0], 6);
  EXPECT_EQ(frames[2], 7);
  EXPECT_EQ(frames[22], 13);

  // Two loops run the pictures twice.
  ResetGameWorld();
  SpawnAnimation(10, 10, 38, 42, 1, 2, 2);
  updates = 0;
  while (ObjectTable[0].Dead == 0 && updates < 100) {
    UpdateAnimation(0);
    updates++;
  }
  // Five pictures of one update each, run twice.
  EXPECT_EQ(updates, 10);
}

TEST_F(DestroyTest, SceneryNeverChangesOrEnds) {
  // A run count of -1 means the animation never ends.
  SpawnAnimation(100, 240, 37, 37, 1, -1, 0);
  for (int32_t i = 0; i < 500; i++) UpdateAnimation(0);
  EXPECT_EQ(ObjectTable[0].Frame, 37);
  EXPECT_EQ(ObjectTable[0].Dead, 0);
}

TEST_F(DestroyTest, DebrisFallsWithGravityAndTrailsSmoke) {
  SpawnDebris(52, 100, 580, 3, -2, 1, 3);
  const GameObject& d = ObjectTable[0];
  std::vector<int32_t> vy, phase;
  std::vector<int32_t> smoke;
  for (int32_t i = 0; i < 8; i++) {
    UpdateDebris(0);
    vy.push_back(d.Var1);
    phase.push_back(d.Var3);
    smoke.push_back(CountKind(KindAnimation));
  }
  // Var3 counts 3, 2, 1, 0 and starts over. Speed grows by 1 when it reaches 2 or 0, and a puff of
  // smoke appears when it reaches 0, so once in four updates.
  EXPECT_EQ(phase, (std::vector<int32_t>{3, 2, 1, 0, 3, 2, 1, 0}));
  EXPECT_EQ(vy, (std::vector<int32_t>{-2, -1, -1, 0, 0, 1, 1, 2}));
  EXPECT_EQ(smoke, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2}));
  EXPECT_EQ(d.X, 124);
  const GameObject* puff = nullptr;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindAnimation) {
      puff = &ObjectTable[i];
      break;
    }
  }
  ASSERT_NE(puff, nullptr);
  // The puff appears on the fourth update, after that update's move: 100 + 12, plus an offset of
  // 8.
  EXPECT_EQ(puff->X, 100 + 4 * 3 + 8);
  EXPECT_EQ(puff->Frame, 38);
  EXPECT_EQ(puff->Layer, 2);
}

TEST_F(DestroyTest, DebrisDiesOnlyWhenFallingPastTheGround) {
  SpawnDebris(52, 100, 605, 0, -5, 0, 3);  // below the line but rising
  UpdateDebris(0);
  EXPECT_EQ(ObjectTable[0].Y, 600);
  EXPECT_EQ(ObjectTable[0].Dead, 0);
  EXPECT_EQ(CountKind(KindAnimation), 0) << "no trail, no smoke";
  ObjectTable[0].Y = 598;
  ObjectTable[0].Var1 = 2;
  UpdateDebris(0);
  // The same Y of 600 that spared the rising piece ends the falling one, so both the position and
  // the direction count.
  EXPECT_EQ(ObjectTable[0].Y, 600);
  EXPECT_EQ(ObjectTable[0].Dead, 1);
}

}  // namespace
