#include "game/enemies/fighter.h"

#include "game/collision.h"
#include "game/enemies/kinds.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "video/background.h"
#include "video/frames.h"

namespace {

// Steers toward the ship across the shorter way round the world; returns the x direction
// taken: +1 right, -1 left, 0 level with the ship.
int32_t SteerX(GameObject& o, int32_t agility) {
  int32_t psx = WorldToScreenX(ObjectTable[PlayerSlot].X, 0);
  int32_t sx = WorldToScreenX(o.X, 0);
  int32_t dir = 0;
  if (sx > psx) {
    o.Var0 -= 4 * agility;
    dir = -1;
  } else if (sx < psx) {
    o.Var0 += 4 * agility;
    dir = 1;
  }
  if (o.Var0 > 100 * agility) o.Var0 = 100 * agility;
  if (o.Var0 < -100 * agility) o.Var0 = -100 * agility;
  return dir;
}

void ChaseAltitude(GameObject& o, int32_t agility) {
  int32_t py = ObjectTable[PlayerSlot].Y;
  if (o.Y > py) o.Var1 -= 4 * agility;
  if (o.Y < py) o.Var1 += 4 * agility;
  if (o.Var1 > 200) o.Var1 = 200;
  if (o.Var1 < -200) o.Var1 = -200;
}

// Steps 3 to 6 of both kinds: move, stop at the world's top and bottom, touch the ship.
void MoveAndTouch(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  int32_t w = WorldTilesX * 32;
  int32_t h = WorldTilesY * 32;
  o.FixedX += o.Var0;
  o.FixedY += o.Var1;
  o.FixedX = PosMod(o.FixedX, w * 32);
  // Only the velocity is stopped; the position may overshoot by one frame's travel.
  if (o.FixedY < 0 && o.Var1 < 0) o.Var1 = 0;
  if (o.FixedY > (h - 32) * 32 && o.Var1 > 0) o.Var1 = 0;
  o.X = o.FixedX / 32;
  o.Y = o.FixedY / 32;
  if (Dying == 0 && ObjectsOverlap(slot, PlayerSlot) == 1) PlayerHit();
}

}  // namespace

void SpawnFighter(int32_t x, int32_t y, int32_t agility) {
  int32_t slot = SpawnEnemy(KindFighter, UpdateFighter, x, y);
  GameObject& o = ObjectTable[slot];
  int32_t h = WorldTilesY * 32;
  o.Var0 = 0;
  o.Var1 = 0;
  o.Var2 = Rand() % (h / 2) + h / 4;
  o.Var3 = agility;
  EnemyCount += 1;
}

void SpawnSplinter(int32_t x, int32_t y, int32_t agility, int32_t vx, int32_t vy) {
  int32_t slot = SpawnEnemy(KindSplinter, UpdateSplinter, x, y);
  GameObject& o = ObjectTable[slot];
  o.Var0 = vx;
  o.Var1 = vy;
  o.Var3 = agility;
  EnemyCount += 1;
}

void UpdateFighter(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  int32_t a = o.Var3;
  int32_t dir = SteerX(o, a);
  if (dir < 0) o.Frame = FrameFighterLeft;
  if (dir > 0) o.Frame = FrameFighterRight;
  // Close by (any column on the view, or out of its height band) it chases the ship's
  // altitude; off to the side it holds its own.
  if (IsOnScreenX(slot) == 1 || IsOnScreenY(slot) == 0) {
    ChaseAltitude(o, a);
  } else {
    if (o.Var2 < o.Y) o.Var1 -= 4;
    if (o.Var2 > o.Y) o.Var1 += 4;
    if (o.Var1 > 100) o.Var1 = 100;
    if (o.Var1 < -100) o.Var1 = -100;
  }
  MoveAndTouch(slot);
}

void UpdateSplinter(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  int32_t a = o.Var3;
  SteerX(o, a);
  ChaseAltitude(o, a);
  MoveAndTouch(slot);
}
