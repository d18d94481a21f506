/*
 * Spawns drones, splitters and the bullets they aim, and moves them once per frame. A spawner gets
 * its object from the kind table, then fills the Var words that the matching update reads. Drones
 * and splitters first roll for a shot, then test contact with the ship. Bullets fly through
 * FlyProjectile, which the city attacker's bombs also use.
 */
#include "game/enemies/drone.h"

#include <cstdlib>

#include "game/collision.h"
#include "game/enemies/kinds.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "sound/effects.h"
#include "video/background.h"
#include "video/frames.h"

namespace {

void TouchShip(int32_t slot) {
  if (Dying == 0 && ObjectsOverlap(slot, PlayerSlot) == 1) PlayerHit();
}

// One chance in 45 per frame while on the view. The number is drawn before the Dying test so
// that the sequence of draws does not depend on the ship's state.
void MaybeFire(int32_t slot, int32_t gunFactor) {
  if (IsOnScreen(slot) != 1) return;
  // Off the view nothing is drawn from Rand, so where the enemies are does affect the sequence.
  int32_t r = Rand();
  if (r % 45 == 1 && Dying == 0) FireAtPlayer(slot, gunFactor);
}

}  // namespace

void SpawnDrone(int32_t x, int32_t y, int32_t gunFactor) {
  int32_t slot = SpawnEnemy(KindDrone, UpdateDrone, x, y);
  GameObject& o = ObjectTable[slot];
  o.Var0 = Rand() % 3 - 1;
  o.Var1 = Rand() % 3 - 1;
  o.Var2 = gunFactor;
  EnemyCount += 1;
}

void SpawnSplitter(int32_t x, int32_t y, int32_t gunFactor) {
  int32_t slot = SpawnEnemy(KindSplitter, UpdateSplitter, x, y);
  GameObject& o = ObjectTable[slot];
  o.Var0 = gunFactor;
  EnemyCount += 1;
}

void SpawnEnemyBullet(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t frame,
                      int32_t frameCount) {
  int32_t slot = AllocObject(UpdateEnemyBullet, x, y, frame, frame);
  GameObject& o = ObjectTable[slot];
  o.Kind = KindEnemyShot;
  o.BoxLeft = 3;
  o.BoxTop = 3;
  o.BoxRight = 9;
  o.BoxBottom = 9;
  o.Dead = 0;
  o.Layer = LayerBullets;
  o.HitPoints = 0;
  o.Damage = 1;
  o.ExplosionStyle = 0;
  o.DebrisStyle = 0;
  o.Var0 = vx;
  o.Var1 = vy;
  o.Var2 = frameCount;
}

void FireAtPlayer(int32_t slot, int32_t gunFactor) {
  const GameObject& ship = ObjectTable[PlayerSlot];
  int32_t x = ObjectTable[slot].X;
  int32_t y = ObjectTable[slot].Y;
  // Aimed as seen on screen, so across the wrap point when that is shorter.
  int32_t dx = (WorldToScreenX(ship.X, 0) - WorldToScreenX(x, 0)) * 64;
  int32_t dy = (WorldToScreenY(ship.Y, 0) - WorldToScreenY(y, 0)) * 64;
  // Dividing by n shares about 8 pixels per frame between the axes. A ship 300 right and 100 below
  // gives 19200 and 6400, n = 3200, so 6 and 2 pixels for gunFactor 1.
  int32_t n = (std::abs(dy) + std::abs(dx)) / 8;
  // n is zero only when both differences are, and the divisions below need it nonzero.
  if (n == 0) return;
  SpawnEnemyBullet(x, y, gunFactor * (dx / n) * 32, gunFactor * (dy / n) * 32, FrameBulletFirst,
                   FrameBulletLast - FrameBulletFirst + 1);
  SoundPlay(SoundEnemyFire, PlayModeVoice);
}

void UpdateDrone(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.X += o.Var0;
  o.Y += o.Var1;
  // A drone spawned with y step 0 keeps its height unless it starts outside 50 to 480.
  if (o.Y < 50) o.Var1 = 1;
  if (o.Y > 480) o.Var1 = -1;
  o.X = PosMod(o.X, WorldTilesX * 32);
  o.FixedX = o.X * 32;
  o.FixedY = o.Y * 32;
  o.Frame += 1;
  if (o.Frame == o.BaseFrame + (FrameDroneLast - FrameDroneFirst + 1)) o.Frame = o.BaseFrame;
  MaybeFire(slot, o.Var2);
  TouchShip(slot);
}

void UpdateSplitter(int32_t slot) {
  MaybeFire(slot, ObjectTable[slot].Var0);
  TouchShip(slot);
}

void FlyProjectile(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.FixedX += o.Var0;
  o.FixedY += o.Var1;
  // The wrap is done in 1/32 pixel, before X is derived, so the fraction survives it.
  o.FixedX = PosMod(o.FixedX, WorldTilesX * 32 * 32);
  o.X = o.FixedX / 32;
  o.Y = o.FixedY / 32;
  o.Frame += 1;
  if (o.Frame == o.BaseFrame + o.Var2) o.Frame = o.BaseFrame;
  if (Dying == 0 && ObjectsOverlap(slot, PlayerSlot) == 1) {
    PlayerHit();
    o.Dead = 1;
  }
}

void UpdateEnemyBullet(int32_t slot) {
  FlyProjectile(slot);
  // Leaving the view ends a bullet, whereas a bomb runs on its lifetime count.
  if (IsOnScreen(slot) == 0) ObjectTable[slot].Dead = 1;
}
