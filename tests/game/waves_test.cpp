/*
 * Checks which enemies, messages and random draws RunWaveSchedule produces at a given frame. The
 * fixture resets the shared world globals and puts a player at X 1000; a test then sets
 * FrameCount, EnemyCount, JammerState or RandState, runs the schedule, and reads ObjectTable and
 * the message lines. Exact positions are predicted by replaying the generator on a copy: WaveModel
 * makes the draws in the order the game must make them, and the last test compares its list with
 * the table slot by slot. RandState has to be copied or set before the schedule runs, since the
 * run advances it.
 */
#include "game/waves.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/hud.h"
#include "game_world.h"

namespace {

constexpr const char* Incoming = "Incoming Enemy Fighters!";

class WaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameWorld();
    ClearMessages();
    PlayerSlot = AllocObject(NoUpdate, 1000, 140, 0, 0);
    ObjectTable[PlayerSlot].Kind = KindPlayer;
    FrameCount = 0;
    WaveThreshold = 4;
  }

  // Runs the schedule so that its next step is the given frame.
  void RunFrame(int32_t frame) {
    // The schedule adds one to FrameCount before it looks at it, so RunFrame(300) stores 299 and
    // the step acts on 300.
    FrameCount = frame - 1;
    RunWaveSchedule();
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    // Goes from the highest line index down to 0, which is the order the expected lists use: a
    // jammer wave must give Incoming first and the radar warning after it.
    for (int32_t k = MessageLineCount - 1; k >= 0; k--) {
      if (MessageLines[k].Active) out.emplace_back(MessageTexts[k]);
    }
    return out;
  }

  int32_t Enemies() {
    int32_t n = 0;
    for (int32_t i = 0; i < ObjectTableSize; i++) {
      if (ObjectTable[i].InUse && ObjectTable[i].Kind >= KindFirstEnemy) n++;
    }
    return n;
  }

  // Objects of another kind are passed over and an empty table passes, so callers check the count
  // as well. The X limits come from a draw mod 4480 plus 1280, measured from the player's 1000.
  void ExpectSpawnedAhead(int32_t kind, int32_t minY, int32_t maxY) {
    for (int32_t i = 0; i < ObjectTableSize; i++) {
      const GameObject& o = ObjectTable[i];
      if (!o.InUse || o.Kind != kind) continue;
      EXPECT_GE(o.X - 1000, 1280);
      EXPECT_LE(o.X - 1000, 5759);
      EXPECT_GE(o.Y, minY);
      EXPECT_LE(o.Y, maxY);
    }
  }
};

// A generator state whose first draw mod 100 is c.
uint32_t StateForRoll(int32_t c) {
  // The search has no upper bound, so c has to lie in 0 to 99; 100 would never match.
  for (uint32_t s = 1;; s++) {
    RandCopy r{s};
    if (r.Next() % 100 == c) return s;
  }
}

// What a wave should leave in the table, worked out on a copy of the generator: each enemy's
// position (y, then x, unless the wave says otherwise), then whatever its own spawner draws.
struct Spawned {
  int32_t kind, x, y;
  // Pointers to members let a wave name just the fields it predicts; a jammer lists none, so only
  // its kind and position are compared.
  std::vector<std::pair<int32_t GameObject::*, int32_t>> words;
};

class WaveModel {
 public:
  explicit WaveModel(uint32_t state) : r{state} {}

  int32_t Roll() { return r.Next() % 100; }
  void Fighter(int32_t agility) {
    // y gets its own statement because C++ leaves the evaluation order of function arguments open;
    // with both draws inside the call, x could be drawn first and the model would drift from the
    // game.
    const int32_t y = Y();
    FighterAt(X(), y, agility);
  }
  void FighterAt(int32_t x, int32_t y, int32_t agility) {
    const int32_t cruise = r.Next() % 320 + 160;
    out.push_back({KindFighter, x, y, {{&GameObject::Var2, cruise}, {&GameObject::Var3, agility}}});
  }
  void Drone() {
    const int32_t y = Y();
    const int32_t x = X();
    const int32_t vx = r.Next() % 3 - 1;
    const int32_t vy = r.Next() % 3 - 1;
    out.push_back({KindDrone, x, y, {{&GameObject::Var0, vx}, {&GameObject::Var1, vy}}});
  }
  void Splitter() {
    const int32_t y = Y();
    out.push_back({KindSplitter, X(), y, {{&GameObject::Var0, 1}}});
  }
  void Jammer() {
    const int32_t y = Y();
    out.push_back({KindJammer, X(), y, {}});
  }
  void Attacker() {
    const int32_t y = r.Next() % 100 + 50;
    const int32_t x = X();
    const int32_t speed = r.Next() % 100 < 50 ? -2 : 2;
    out.push_back({KindCityAttacker, x, y, {{&GameObject::Var0, speed}}});
  }
  void BigWave() {
    for (int32_t g = 0; g < 5; g++) {
      // One centre per group, drawn before its ten fighters. Each fighter then takes y, offset and
      // cruise, so a group uses 31 draws and the wave 155.
      const int32_t cx = X();
      for (int32_t i = 0; i < 10; i++) {
        const int32_t y = Y();
        const int32_t offset = r.Next() % 500 - 250;
        FighterAt(cx + offset, y, 3);
      }
    }
  }

  RandCopy r;
  std::vector<Spawned> out;

 private:
  static constexpr int32_t ShipX = 1000;
  // The divisor is -360, but a remainder takes the sign of the dividend, so a non-negative draw
  // gives 0 to 359.
  int32_t Y() { return r.Next() % (640 - 1000); }
  int32_t X() { return ShipX + r.Next() % (6400 - 3 * 640) + 2 * 640; }
};

TEST_F(WaveTest, NothingBeforeFrame100ThenTheFirstWave) {
  for (int32_t i = 1; i < 100; i++) RunWaveSchedule();
  EXPECT_EQ(FrameCount, 99);
  EXPECT_EQ(Enemies(), 0);
  // Frame 10 has posted the demo banner on the way, so the lines are cleared to leave just what
  // frame 100 posts.
  ClearMessages();

  RandCopy r{RandState};
  RunWaveSchedule();
  EXPECT_EQ(FrameCount, 100);
  EXPECT_EQ(Messages(), std::vector<std::string>{Incoming});
  EXPECT_EQ(CountKind(KindFighter), 3);
  EXPECT_EQ(CountKind(KindDrone), 2);
  EXPECT_EQ(EnemyCount, 5);
  // The first fighter takes the first two draws: y, then x.
  const int32_t y = r.Next() % (640 - 1000);
  const int32_t x = 1000 + r.Next() % (6400 - 1920) + 1280;
  // Enemies fill the slots right after the player's, so the first one spawned is at PlayerSlot +
  // 1.
  int32_t first = PlayerSlot + 1;
  EXPECT_EQ(ObjectTable[first].Kind, KindFighter);
  EXPECT_EQ(ObjectTable[first].Y, y);
  EXPECT_EQ(ObjectTable[first].X, x);
  EXPECT_EQ(ObjectTable[first].Var3, 1);
  ExpectSpawnedAhead(KindFighter, 0, 359);
  ExpectSpawnedAhead(KindDrone, 0, 359);
}

TEST_F(WaveTest, Frame300BringsFastFighters) {
  RunFrame(300);
  EXPECT_EQ(CountKind(KindFighter), 3);
  EXPECT_EQ(CountKind(KindDrone), 2);
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindFighter) {
      EXPECT_EQ(ObjectTable[i].Var3, 3);
    }
  }
}

TEST_F(WaveTest, CityAttackersEveryThousandFramesDoNotCount) {
  EnemyCount = 10;  // no threshold wave
  RunFrame(999);
  EXPECT_EQ(CountKind(KindCityAttacker), 3);
  EXPECT_EQ(Enemies(), 3);
  EXPECT_EQ(EnemyCount, 10);
  EXPECT_EQ(Messages(), std::vector<std::string>{Incoming});
  ExpectSpawnedAhead(KindCityAttacker, 50, 149);
  ClearObjects();
  PlayerSlot = AllocObject(NoUpdate, 1000, 140, 0, 0);
  RunFrame(1999);
  EXPECT_EQ(CountKind(KindCityAttacker), 3);
}

TEST_F(WaveTest, AttackersAndAThresholdWaveInOneUpdate) {
  // Fixes the roll that follows the attackers' draws. A roll of 60 to 84 would bring a jammer and
  // its extra message, and the list below would not match.
  RandState = 12345;
  RunFrame(1999);
  EXPECT_EQ(CountKind(KindCityAttacker), 3);
  EXPECT_GT(Enemies(), 3);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Incoming, Incoming}));
}

TEST_F(WaveTest, RandomWavesStartAfterFrame600) {
  RunFrame(600);
  EXPECT_EQ(Enemies(), 0);
  RunWaveSchedule();
  EXPECT_EQ(FrameCount, 601);
  EXPECT_GT(Enemies(), 0);
  // Enough enemies alive: no further wave.
  const int32_t before = Enemies();
  // Equal to WaveThreshold: a wave needs EnemyCount below it, so 4 holds the next one back while 3
  // would not.
  EnemyCount = 4;
  RunWaveSchedule();
  EXPECT_EQ(Enemies(), before);
}

TEST_F(WaveTest, TheRollPicksTheWave) {
  struct Case {
    int32_t roll, jammer;
    int32_t fighters, drones, splitters, jammers;
    const char* second;
  };
  // Rolls sit on both edges of each band: 0 to 49, 50 to 59, 60 to 84 and 85 to 99.
  const Case cases[] = {
      {0, 0, 4, 2, 0, 0, nullptr},
      {49, 0, 4, 2, 0, 0, nullptr},
      {50, 0, 0, 0, 4, 0, nullptr},
      {59, 0, 0, 0, 4, 0, nullptr},
      {60, 0, 0, 0, 0, 1, "RADAR JAMMER DETECTED!"},
      {84, 0, 0, 0, 0, 1, "RADAR JAMMER DETECTED!"},
      {85, 0, 50, 0, 0, 0, nullptr},
      {99, 0, 50, 0, 0, 0, nullptr},
      {70, 1, 50, 0, 0, 0, nullptr},  // a jammer in play: the big wave instead
      {70, 2, 50, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // The cases share one fixture object, so each must clear the enemies and messages of the one
    // before. JammerState and RandState are set afterwards so that the reset cannot undo them.
    SetUp();
    JammerState = c.jammer;
    RandState = StateForRoll(c.roll);
    // 1101 is past 600, is not 999 mod 1000 and not 10 mod 3000, so the roll is the first draw and
    // no attackers or banner join in.
    RunFrame(1101);
    EXPECT_EQ(CountKind(KindFighter), c.fighters) << "roll " << c.roll;
    EXPECT_EQ(CountKind(KindDrone), c.drones) << "roll " << c.roll;
    EXPECT_EQ(CountKind(KindSplitter), c.splitters) << "roll " << c.roll;
    EXPECT_EQ(CountKind(KindJammer), c.jammers) << "roll " << c.roll;
    std::vector<std::string> expected{Incoming};
    if (c.second) expected.emplace_back(c.second);
    EXPECT_EQ(Messages(), expected) << "roll " << c.roll;
  }
}

TEST_F(WaveTest, BigWaveComesInFiveGroupsOfFastFighters) {
  RandState = StateForRoll(90);
  RandCopy r{RandState};
  RunFrame(1101);
  // Stops here on a wrong count, because f is indexed up to 49 below.
  ASSERT_EQ(CountKind(KindFighter), 50);
  // After the roll: the group's centre, then the first fighter's y and its offset.
  r.Next();
  const int32_t cx = 1000 + r.Next() % (6400 - 1920) + 1280;
  const int32_t y = r.Next() % (640 - 1000);
  const int32_t offset = r.Next() % 500 - 250;
  EXPECT_EQ(ObjectTable[PlayerSlot + 1].X, cx + offset);
  EXPECT_EQ(ObjectTable[PlayerSlot + 1].Y, y);
  // Ten fighters in a row share a centre: they lie within 500 pixels of each other.
  std::vector<const GameObject*> f;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse && ObjectTable[i].Kind == KindFighter) f.push_back(&ObjectTable[i]);
  }
  for (size_t g = 0; g < 5; g++) {
    int32_t lo = f[g * 10]->X, hi = lo;
    for (size_t i = g * 10; i < g * 10 + 10; i++) {
      lo = f[i]->X < lo ? f[i]->X : lo;
      hi = f[i]->X > hi ? f[i]->X : hi;
      EXPECT_EQ(f[i]->Var3, 3);
      EXPECT_GE(f[i]->X, 1000 + 1280 - 250);
      EXPECT_LE(f[i]->X, 1000 + 5759 + 249);
    }
    // Offsets run from -250 to 249, so two fighters of a group are at most 499 apart.
    EXPECT_LT(hi - lo, 500) << "group " << g;
  }
}

TEST_F(WaveTest, DemoBannerAtTenFramesIntoEachThreeThousand) {
  EnemyCount = 10;
  const int32_t frames[] = {10, 3010, 6010};
  for (int32_t frame : frames) {
    ClearMessages();
    RunFrame(frame);
    EXPECT_EQ(Messages(), std::vector<std::string>{"DEMO VERSION... DO NOT DISTRIBUTE"}) << frame;
  }
  ClearMessages();
  RunFrame(11);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WaveTest, FrameCountHoldsAtOneMillion) {
  EnemyCount = 10;
  FrameCount = 999999;
  RunWaveSchedule();
  // The count stops on a value that is 0 mod 1000. Had it stopped at 999999, which is 999 mod
  // 1000, attackers would spawn on each further call.
  EXPECT_EQ(FrameCount, 1000000);
  RunWaveSchedule();
  EXPECT_EQ(FrameCount, 1000000);
  EXPECT_EQ(Enemies(), 0) << "1000000 mod 1000 is 0: no attackers any more";
}

}  // namespace

namespace {

TEST_F(WaveTest, EveryWaveDrawsPositionsAndSpawnerValuesInTurn) {
  struct Case {
    const char* what;
    // A roll of -1 marks a wave that makes no roll; such cases start from the state 12345.
    int32_t frame, roll, enemyCount, jammer;
    void (*expect)(WaveModel&);
  };
  const Case cases[] = {
      {"frame 100", 100, -1, 0, 0,
       [](WaveModel& m) {
         for (int32_t i = 0; i < 3; i++) m.Fighter(1);
         for (int32_t i = 0; i < 2; i++) m.Drone();
       }},
      {"frame 300", 300, -1, 0, 0,
       [](WaveModel& m) {
         for (int32_t i = 0; i < 3; i++) m.Fighter(3);
         for (int32_t i = 0; i < 2; i++) m.Drone();
       }},
      {"frame 999", 999, -1, 10, 0,
       [](WaveModel& m) {
         for (int32_t i = 0; i < 3; i++) m.Attacker();
       }},
      {"fighters and drones", 1101, 30, 0, 0,
       [](WaveModel& m) {
         m.Roll();
         for (int32_t i = 0; i < 4; i++) m.Fighter(1);
         for (int32_t i = 0; i < 2; i++) m.Drone();
       }},
      {"splitters", 1101, 55, 0, 0,
       [](WaveModel& m) {
         m.Roll();
         for (int32_t i = 0; i < 4; i++) m.Splitter();
       }},
      {"jammer", 1101, 70, 0, 0,
       [](WaveModel& m) {
         m.Roll();
         m.Jammer();
       }},
      {"big wave", 1101, 90, 0, 0,
       [](WaveModel& m) {
         m.Roll();
         m.BigWave();
       }},
      {"big wave for a second jammer", 1101, 60, 3, 1,
       [](WaveModel& m) {
         m.Roll();
         m.BigWave();
       }},
      {"attackers, then a threshold wave", 2999, 20, 0, 0,
       [](WaveModel& m) {
         for (int32_t i = 0; i < 3; i++) m.Attacker();
         m.Roll();
         for (int32_t i = 0; i < 4; i++) m.Fighter(1);
         for (int32_t i = 0; i < 2; i++) m.Drone();
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    EnemyCount = c.enemyCount;
    JammerState = c.jammer;
    // The roll comes after the attackers' draws when both happen in one update.
    uint32_t state = 12345;
    if (c.roll >= 0) {
      for (state = 1;; state++) {
        WaveModel probe(state);
        // Three attackers take nine draws first (y, x and speed each), so the roll at frame 2999
        // is the tenth draw; StateForRoll looks at the first one and would not do here.
        if (c.frame % 1000 == 999) {
          for (int32_t i = 0; i < 3; i++) probe.Attacker();
        }
        if (probe.Roll() == c.roll) break;
      }
    }
    RandState = state;
    WaveModel m(state);
    c.expect(m);

    RunFrame(c.frame);
    std::vector<const GameObject*> got;
    for (int32_t i = PlayerSlot + 1; i < ObjectTableSize; i++) {
      if (ObjectTable[i].InUse) got.push_back(&ObjectTable[i]);
    }
    ASSERT_EQ(got.size(), m.out.size()) << c.what;
    for (size_t i = 0; i < got.size(); i++) {
      const GameObject& o = *got[i];
      const Spawned& e = m.out[i];
      EXPECT_EQ(o.Kind, e.kind) << c.what << ", enemy " << i;
      EXPECT_EQ(o.X, e.x) << c.what << ", enemy " << i;
      EXPECT_EQ(o.Y, e.y) << c.what << ", enemy " << i;
      for (const auto& [word, value] : e.words) {
        EXPECT_EQ(o.*word, value) << c.what << ", enemy " << i;
      }
    }
    // An extra draw at the end would leave these enemies right but shift each later wave, so the
    // final state is compared as well.
    EXPECT_EQ(RandState, m.r.x) << c.what << ": no draw beyond the wave's";
  }
}

}  // namespace
