/*
 * Drives the player ship and its shots one frame at a time and compares the global game state with
 * worked-out numbers. Each test starts from a reset world with one ship at (100, 140), sets keys
 * or velocities, then steps UpdatePlayer, UpdateShot or PlayerHit and reads the globals and
 * ObjectTable back. No full game frame runs in between, so a shot stays put until a test updates
 * it. Positions are held twice, in pixels and in fixed point at 32 units to the pixel, and the
 * ship's update derives X from FixedX.
 */
#include "game/player.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_world.h"

namespace {

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameWorld();
    // Sizes are set before anything is spawned. Later numbers rest on them: a shot is 50 wide, and
    // the ship's 48 enters the fireball sum.
    for (int32_t f : {FrameShipRight, FrameShipLeft, FrameShotRight, FrameShotLeft}) {
      UseLayoutSize(f);
    }
    ship = SpawnPlayer(100, 140);
    PlayerSlot = ship;
  }

  void Update(int32_t frames = 1) {
    for (int32_t i = 0; i < frames; i++) UpdatePlayer(ship);
  }

  int32_t ship = 0;
};

// Thrust adds 32 a frame up to 512, so 15 frames give 480 and the 16th reaches the cap. Coasting
// takes off 8 a frame: 512 - 63 * 8 = 8, then 0. A speed smaller than one coasting step goes
// straight to 0 and does not change sign.
TEST_F(PlayerTest, HorizontalInertia) {
  InputFlags.KeyRight = 1;
  Update(15);
  EXPECT_EQ(VelX, 480);
  Update();
  EXPECT_EQ(VelX, 512);
  Update(5);
  EXPECT_EQ(VelX, 512);
  InputFlags.KeyLeft = 1;  // right wins
  Update();
  EXPECT_EQ(VelX, 512);
  InputFlags = InputFlagSet{};
  Update(63);
  EXPECT_EQ(VelX, 8);
  Update();
  EXPECT_EQ(VelX, 0);
  VelX = -5;  // within the dead band
  Update();
  EXPECT_EQ(VelX, 0);
}

TEST_F(PlayerTest, VerticalReversesAtOnceAndCoastsInSteps) {
  // The old speed is dropped, not worked off: 240 with up held becomes -80 in one frame, where
  // plain subtraction would leave 160. Coasting then takes 80 a frame from -256, and the last -16
  // stops at 0.
  VelY = 240;
  InputFlags.KeyUp = 1;
  InputFlags.KeyDown = 1;  // up wins
  Update();
  EXPECT_EQ(VelY, -80);
  Update(5);
  EXPECT_EQ(VelY, -256);
  InputFlags = InputFlagSet{};
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 4; i++) {
    Update();
    seen.push_back(VelY);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{-176, -96, -16, 0}));
}

TEST_F(PlayerTest, ShipMovesInFixedPointAndWrapsHorizontally) {
  GameObject& o = ObjectTable[ship];
  o.X = 6398;
  // The extra 20 is a part of a pixel that must survive the wrap. 6398 * 32 + 20 + 512 = 205268,
  // less 204800 for the world's width leaves 468, and 468 / 32 gives pixel 14.
  o.FixedX = 6398 * 32 + 20;
  VelX = 512;  // hold it at full speed
  InputFlags.KeyRight = 1;
  Update();
  EXPECT_EQ(o.FixedX, PosMod(6398 * 32 + 20 + 512, 6400 * 32));
  EXPECT_EQ(o.X, 14);
  InputFlags = InputFlagSet{};
  VelX = 0;
  o.FixedX = 10;
  VelX = -40;  // coasts to -32 first
  Update();
  EXPECT_EQ(o.FixedX, 6400 * 32 - 22);
  EXPECT_EQ(o.X, 6399);
}

TEST_F(PlayerTest, ShipStaysWithinTheWorldVertically) {
  GameObject& o = ObjectTable[ship];
  InputFlags.KeyUp = 1;
  Update(40);
  EXPECT_EQ(o.Y, 0);
  EXPECT_EQ(o.FixedY, 0);
  EXPECT_EQ(VelY, 0) << "touching the top zeroes the velocity";
  InputFlags = InputFlagSet{};
  InputFlags.KeyDown = 1;
  int32_t lowest = 0;
  for (int32_t i = 0; i < 120; i++) {
    Update();
    // The lowest point of the whole descent is kept, because a ship that overshot 608 and was
    // pulled back later would pass a check of the final position alone.
    lowest = o.Y > lowest ? o.Y : lowest;
  }
  EXPECT_EQ(lowest, 608);
  EXPECT_EQ(o.Y, 608);
  EXPECT_EQ(o.FixedY, 608 * 32);
  EXPECT_EQ(VelY, 0);
}

TEST_F(PlayerTest, CameraFollowsTheShipVerticallyWithinTheWorld) {
  GameObject& o = ObjectTable[ship];
  struct Case {
    int32_t y, cameraY;
  };
  // The values agree with (y - 32) * 190 / 544, rounded down and held within 0 to 190. For y 140
  // that is 108 * 190 / 544 = 37; for 608 it would be 201, so 190 stands.
  const Case cases[] = {{0, 0}, {32, 0}, {33, 0}, {35, 1}, {140, 37}, {576, 190}, {608, 190}};
  for (const Case& c : cases) {
    o.Y = c.y;
    o.FixedY = c.y * 32;
    CameraRequest = 0;
    Update();
    EXPECT_EQ(CameraRequest, 1);
    EXPECT_EQ(CameraY, c.cameraY) << "y " << c.y;
  }
}

// The slide runs from 528 to 112 in steps of 16, which takes 416 / 16 = 26 frames. ScrollStep
// reports the same motion in fixed point, 16 * 32 = 512 a frame. TurnLatch keeps a held key from
// turning the ship again and clears once the key is up.
TEST_F(PlayerTest, TurnSlidesTheCameraForTwentySixFrames) {
  InputFlags.KeyShift = 1;
  Update();
  EXPECT_EQ(Facing, -1);
  EXPECT_EQ(ObjectTable[ship].Frame, 1);
  EXPECT_EQ(SlidePos, 512);
  EXPECT_EQ(ScrollStep, -512);
  // The update above was already the first frame of the slide, so both totals start with it. The
  // limit of 100 below ends the loop if the slide never arrives.
  int32_t frames = 1;
  int32_t travel = ScrollStep;
  // Held on: no second turn; the slide runs on by itself.
  while (SlidePos != 112 && frames < 100) {
    Update();
    EXPECT_EQ(ScrollStep, -512);
    travel += ScrollStep;
    frames++;
  }
  EXPECT_EQ(frames, 26);
  EXPECT_EQ(travel, -416 * 32);
  Update();
  EXPECT_EQ(ScrollStep, 0) << "at rest the camera moves with the ship only";
  EXPECT_EQ(Facing, -1);
  InputFlags.KeyShift = 0;
  Update();
  EXPECT_EQ(TurnLatch, 0);
}

TEST_F(PlayerTest, TurnDuringASlideSendsItBack) {
  InputFlags.KeyShift = 1;
  Update(3);  // 528 -> 512 -> 496 -> 480
  ASSERT_EQ(SlidePos, 480);
  InputFlags.KeyShift = 0;
  Update();  // 464
  InputFlags.KeyShift = 1;
  // With the ship at rest, ScrollStep holds the slide's share alone, so 0 here means that the
  // slide itself paused for the turn.
  VelX = 0;
  Update();
  EXPECT_EQ(Facing, 1);
  EXPECT_EQ(ObjectTable[ship].Frame, 0);
  EXPECT_EQ(SlidePos, 464) << "the turn cancels this frame's slide step";
  EXPECT_EQ(ScrollStep, 0);
  Update();
  EXPECT_EQ(SlidePos, 480);
  EXPECT_EQ(ScrollStep, 512);
}

TEST_F(PlayerTest, HeldFireShootsEveryFifthFrame) {
  InputFlags.KeySpace = 1;
  std::vector<int32_t> fired;
  for (int32_t frame = 0; frame < 16; frame++) {
    // Shots are not updated here, so the count rises exactly when a new one is spawned.
    int32_t before = CountKind(KindShot);
    Update();
    if (CountKind(KindShot) > before) fired.push_back(frame);
  }
  EXPECT_EQ(fired, (std::vector<int32_t>{0, 5, 10, 15}));
}

TEST_F(PlayerTest, ShotLeavesFromTheShipInTheFacingDirection) {
  Facing = -1;
  // 112 is where the slide ends for a ship facing left, so the ship fires from a settled view.
  SlidePos = 112;
  InputFlags.KeySpace = 1;
  Update();
  int32_t shot = -1;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindShot) shot = i;
  }
  ASSERT_GE(shot, 0);
  const GameObject& s = ObjectTable[shot];
  EXPECT_EQ(s.X, 99);
  EXPECT_EQ(s.Y, 165);
  EXPECT_EQ(s.Frame, 3);
  EXPECT_EQ(s.Var0, -30);
  EXPECT_EQ(s.Damage, 1);
  EXPECT_EQ(s.Layer, 5);
  EXPECT_EQ(s.Width, 50);
}

class ShotTest : public PlayerTest {};

TEST_F(ShotTest, ShotMovesWrapsAndDiesOffTheView) {
  SpawnShot(6390, 200, 1, 30);
  int32_t shot = ObjectTableSize;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindShot) shot = i;
  }
  ASSERT_LT(shot, ObjectTableSize);
  // The view starts 100 pixels before the world's seam. The shot goes from 6390 to 6420, which
  // wraps to 20 and lies at screen x 20 + 6400 - 6300 = 120.
  ScrollX = 6300;
  UpdateShot(shot);
  EXPECT_EQ(ObjectTable[shot].X, 20);
  EXPECT_EQ(ObjectTable[shot].Dead, 0) << "still in view across the wrap";
  ObjectTable[shot].X = 320;  // screen x 420
  for (int32_t i = 0; i < 7; i++) UpdateShot(shot);
  EXPECT_EQ(ObjectTable[shot].X, 530);
  EXPECT_EQ(ObjectTable[shot].Dead, 0);
  UpdateShot(shot);
  EXPECT_EQ(ObjectTable[shot].Dead, 1) << "screen x 660 is past the view";
}

TEST_F(ShotTest, OneShotDamagesEveryEnemyItOverlaps) {
  SetFrameSize(4, 32, 32);
  int32_t a = PlaceEnemy(KindFighter, 160, 200, 2);
  int32_t b = PlaceEnemy(KindSplitter, 170, 190, 5);
  // The city shares the first fighter's position, so its kind alone can spare it. The last fighter
  // is missed by position: y 300 is far below the box.
  int32_t city = PlaceEnemy(KindCity, 160, 200, 100);
  int32_t shotMissed = PlaceEnemy(KindFighter, 160, 300, 1);
  SpawnShot(100, 200, 1, 30);
  int32_t shot = ObjectTableSize - 1;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindShot) shot = i;
  }
  UpdateShot(shot);  // box 135..175 x 200..203
  EXPECT_EQ(ObjectTable[a].HitPoints, 1);
  EXPECT_EQ(ObjectTable[b].HitPoints, 4);
  EXPECT_EQ(ObjectTable[city].HitPoints, 100) << "cities are not targets";
  EXPECT_EQ(ObjectTable[shotMissed].HitPoints, 1);
  EXPECT_EQ(ObjectTable[shot].Dead, 1);
  EXPECT_EQ(CountKind(KindDebris), 2) << "one spark per surviving target";
}

TEST_F(ShotTest, ShotDownEnemyScoresAndLeavesTheCount) {
  // A shot-down enemy keeps its slot until the frame ends: a second shot reaching it in the
  // same frame shoots it down again, and it scores and leaves the count twice.
  struct Case {
    int32_t shots;
    int32_t wantScore, wantCount;
  } cases[] = {{1, 999, 2}, {2, 1998, 1}};
  for (const Case& c : cases) {
    // Both cases run inside one test, so the world is reset by hand; otherwise the first case's
    // score and objects would carry into the second.
    SetUp();
    SetFrameSize(4, 32, 32);
    int32_t f = PlaceEnemy(KindFighter, 160, 200, 1);
    ObjectTable[f].Points = 999;
    EnemyCount = 3;
    for (int32_t k = 0; k < c.shots; ++k) SpawnShot(100, 200 + k, 1, 30);
    for (int32_t i = 0; i < ObjectTableSize; i++) {
      if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindShot) UpdateShot(i);
    }
    EXPECT_EQ(ObjectTable[f].Dead, 1) << c.shots;
    EXPECT_EQ(Score, c.wantScore) << c.shots;
    EXPECT_EQ(EnemyCount, c.wantCount) << c.shots;
  }
}

TEST_F(PlayerTest, PlayerHitStartsTheDeathPause) {
  GameObject& o = ObjectTable[ship];
  o.X = 300;
  o.FixedX = 300 * 32;
  PlayerHit();
  EXPECT_EQ(Dying, 1);
  EXPECT_EQ(DeathTimer, 75);
  EXPECT_EQ(o.InUse, 1);
  EXPECT_EQ(o.Dead, 0) << "the ship stays in the table, hidden";
  EXPECT_EQ(CountKind(KindDebris), 50);
  EXPECT_EQ(CountKind(KindAnimation), 1);

  // 75 still updates: no motion, no camera request, no shots, no schedule, no life lost.
  InputFlags.KeyRight = 1;
  InputFlags.KeySpace = 1;
  const int32_t frame = FrameCount;
  for (int32_t i = 0; i < 75; i++) {
    CameraRequest = 0;
    Update();
    ASSERT_EQ(CameraRequest, 0);
  }
  // The timer has run out, yet no life is gone: these 75 updates cover the pause and nothing after
  // it.
  EXPECT_EQ(DeathTimer, 0);
  EXPECT_EQ(Lives, 3);
  EXPECT_EQ(o.X, 300);
  EXPECT_EQ(FrameCount, frame);
  EXPECT_EQ(CountKind(KindShot), 0);
}

TEST_F(PlayerTest, PlayerHitFindsTheHighestShipAndIgnoresNone) {
  // Two ships are in the table, and the fireball's position tells which was hit: the first, at
  // 100, would give 92 instead of 492.
  int32_t second = SpawnPlayer(500, 140);
  PlayerHit();
  EXPECT_EQ(ObjectTable[second].Dead, 0);
  EXPECT_EQ(CountKind(KindDebris), 50);
  // The fireball is centred on the ship that was found: 500 + (48 - 64) / 2.
  int32_t fireballX = -1;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindAnimation) fireballX = ObjectTable[i].X;
  }
  EXPECT_EQ(fireballX, 492);

  ResetGameWorld();
  PlayerHit();  // no ship at all
  EXPECT_EQ(Dying, 0);
  EXPECT_EQ(CountKind(KindDebris), 0);
}

}  // namespace
