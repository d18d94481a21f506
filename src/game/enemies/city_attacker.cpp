#include "game/enemies/city_attacker.h"

#include <cstdlib>

#include "game/collision.h"
#include "game/destroy.h"
#include "game/enemies/drone.h"
#include "game/enemies/kinds.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "sound/effects.h"
#include "video/background.h"
#include "video/frames.h"

namespace {

// Locks onto the first free city whose left edge the attacker's x + 13 is passing this frame,
// while fewer than the limit of cities are under attack.
void LookForCity(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  int32_t speed = std::abs(o.Var0);
  for (int32_t c = 0; c < ObjectTableSize; ++c) {
    GameObject& city = ObjectTable[c];
    if (city.Kind != KindCity || city.InUse != 1) continue;
    int32_t gap = WorldToScreenX(city.X, 0) - WorldToScreenX(o.X + 13, 0);
    if (std::abs(gap) < speed && city.Var1 == 0 && MaxCitiesUnderAttack > CitiesUnderAttack) {
      CitiesUnderAttack += 1;
      city.Var1 = 1;
      o.Var3 = AttackDescending;
      o.Var4 = c;
      ShowMessage("Enemy in range of city!!");
      SoundPlay(SoundCityInRange, PlayModeVoice);
      return;
    }
  }
}

void Bomb(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.Var7 += 1;
  if (o.Var7 != 20) return;
  o.Var7 = 0;
  SpawnBomb(o.X + 74, o.Y + 10, 0, 512, FrameBomb, 1, 12);
  SpawnBomb(o.X + 82, o.Y + 10, 0, 512, FrameBomb, 1, 12);
  if (IsOnScreenX(slot) == 1) SoundPlay(SoundBombDrop, PlayModeVoice);
  // The city's damage is booked here, whether or not the bombs land.
  int32_t target = o.Var4;
  GameObject& city = ObjectTable[target];
  city.HitPoints -= 4;
  if (city.HitPoints <= 0) {
    CitiesUnderAttack -= 1;
    DestroyObject(target);
    o.Var4 = -1;
    o.Var3 = AttackCruising;
    ShowMessage("City destroyed.");
    SoundPlay(SoundCityDestroyed, PlayModeVoice);
  }
}

void FallAsWreck(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.Frame = o.BaseFrame + 1;
  o.Y += o.Var0;
  if (o.Var7 < 1) {
    // Faster by a pixel per frame and a puff of smoke every second frame.
    o.Var7 = 1;
    o.Var0 += 1;
    SpawnAnimation(o.X + 72, o.Y + 5, FrameSmokeFirst, FrameSmokeLast, 3, 1, LayerExplosions);
    SpawnAnimation(o.X + 12, o.Y + 25, FrameSmokeFirst, FrameSmokeLast, 3, 1, LayerExplosions);
    SpawnAnimation(o.X + 132, o.Y + 25, FrameSmokeFirst, FrameSmokeLast, 3, 1, LayerExplosions);
  } else {
    o.Var7 -= 1;
  }
  if (o.Y > 550) {
    SoundPlay(SoundExplosion, PlayModeVoice);
    SpawnAnimation(o.X - 20, o.Y - 60, FrameBlastFirst, FrameBlastLast, 3, 1, LayerExplosions);
    for (int32_t i = 0; i < 10; ++i) {
      int32_t vy = -(Rand() % 10 + 10);
      int32_t vx = Rand() % 10 - 5;
      int32_t dx = Rand() % 64 + 32;
      int32_t frame = FrameDebrisFirst + Rand() % 4;
      SpawnDebris(frame, o.X + dx, o.Y + 70, vx, vy, 1, LayerDebris);
    }
    o.Dead = 1;
  }
}

}  // namespace

void SpawnCityAttacker(int32_t x, int32_t y, int32_t speed) {
  int32_t slot = SpawnEnemy(KindCityAttacker, UpdateCityAttacker, x, y);
  GameObject& o = ObjectTable[slot];
  o.Var0 = speed;
  if (Rand() % 100 < 50) o.Var0 = -speed;
  o.Var3 = AttackCruising;
  o.Var4 = -1;
  o.Var5 = y;
  o.Var6 = 10;
  o.Var7 = 0;
}

void SpawnBomb(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t frame, int32_t frameCount,
               int32_t life) {
  int32_t slot = AllocObject(UpdateBomb, x, y, frame, frame);
  GameObject& o = ObjectTable[slot];
  o.Kind = KindEnemyShot;
  o.BoxLeft = 0;
  o.BoxTop = 40;
  o.BoxRight = 3;
  o.BoxBottom = 48;
  o.Dead = 0;
  o.Layer = LayerBombs;
  o.HitPoints = 0;
  o.Damage = 2;
  o.ExplosionStyle = 0;
  o.DebrisStyle = 0;
  o.Var0 = vx;
  o.Var1 = vy;
  o.Var2 = frameCount;
  o.Var3 = life;
}

void UpdateCityAttacker(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  // Descending and bombing read the target's slot; one that names no slot (nothing in the
  // game makes such a state) sends the attacker back to cruising instead of outside the table.
  if ((o.Var3 == AttackDescending || o.Var3 == AttackBombing) &&
      (o.Var4 < 0 || o.Var4 >= ObjectTableSize)) {
    o.Var3 = AttackCruising;
  }
  // Each block tests the state afresh, so a change made by one is acted on by the next.
  if (o.Var3 == AttackCruising) {
    o.X += o.Var0;
    o.X = PosMod(o.X, WorldTilesX * 32);
    if (o.Var5 < o.Y) o.Y -= std::abs(o.Var0);
    o.FixedX = o.X * 32;
    o.FixedY = o.Y * 32;
    LookForCity(slot);
  }
  if (o.Var3 == AttackDescending) {
    o.Y += std::abs(o.Var0);
    if (o.Y >= ObjectTable[o.Var4].Y - 200) {
      o.Var3 = AttackBombing;
      o.Var7 = 0;
      SoundPlay(SoundCityUnderAttack, PlayModeVoice);
      ShowMessage("CITY UNDER ATTACK!!!");
    }
  }
  if (o.Var3 == AttackBombing) Bomb(slot);
  if (o.Var3 != AttackWreck) {
    if (o.Var6 > o.HitPoints) {
      o.Var6 = o.HitPoints;
      o.Frame = o.BaseFrame + 1;
    } else {
      o.Frame = o.BaseFrame;
    }
  } else {
    FallAsWreck(slot);
  }
  if (Dying == 0 && ObjectsOverlap(slot, PlayerSlot) == 1) PlayerHit();
}

void UpdateBomb(int32_t slot) {
  FlyProjectile(slot);
  GameObject& o = ObjectTable[slot];
  o.Var3 -= 1;
  if (o.Var3 == 0) o.Dead = 1;
}
