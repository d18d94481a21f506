// Every enemy and enemy projectile hits the ship by touching it, and none does while the ship
// is dying; only bullets and bombs are used up by the hit.

#include "enemy_fixture.h"
#include "game/enemies/city_attacker.h"
#include "game/enemies/drone.h"
#include "game/enemies/fighter.h"
#include "game/enemies/jammer.h"

namespace {

struct ContactCase {
  const char* name;
  void (*spawn)();  // places the object over the ship at (300, 200)
  UpdateFn update;
  int32_t usedUp;
};

const ContactCase kCases[] = {
    {"fighter", [] { SpawnFighter(310, 200, 1); }, UpdateFighter, 0},
    {"splinter", [] { SpawnSplinter(310, 200, 2, 0, 0); }, UpdateSplinter, 0},
    {"drone", [] { SpawnDrone(310, 200, 1); }, UpdateDrone, 0},
    {"splitter", [] { SpawnSplitter(310, 200, 1); }, UpdateSplitter, 0},
    {"bullet", [] { SpawnEnemyBullet(310, 200, 0, 0, 25, 4); }, UpdateEnemyBullet, 1},
    {"bomb", [] { SpawnBomb(310, 160, 0, 512, 35, 1, 12); }, UpdateBomb, 1},
    {"city attacker", [] { SpawnCityAttacker(280, 180, 2); }, UpdateCityAttacker, 0},
    {"jammer", [] { SpawnJammer(310, 200); }, UpdateJammer, 0},
};

class ContactTest : public EnemyTest {};

TEST_F(ContactTest, TouchingTheShipHitsIt) {
  for (const ContactCase& c : kCases) {
    SetUp();
    int32_t slot = NextSlot();
    c.spawn();
    c.update(slot);
    EXPECT_EQ(Dying, 1) << c.name;
    EXPECT_EQ(ObjectTable[slot].Dead, c.usedUp) << c.name;
  }
}

TEST_F(ContactTest, ADyingShipIsPassedThrough) {
  for (const ContactCase& c : kCases) {
    SetUp();
    Dying = 1;
    DeathTimer = 5;
    int32_t slot = NextSlot();
    c.spawn();
    c.update(slot);
    EXPECT_EQ(DeathTimer, 5) << c.name;  // PlayerHit would have reset it
    EXPECT_EQ(ObjectTable[slot].Dead, 0) << c.name;
  }
}

}  // namespace
