/*
 * Ends objects and shows their end: a destroyed object is marked Dead and replaced by a fireball,
 * flying debris and a sound. ShootDown wraps DestroyObject for a kill that earns points, then
 * settles what the kind needs, such as freeing a city or releasing splinters. The effects are
 * themselves entries of ObjectTable, moved by the update functions given to AllocObject. Dead is
 * only a mark here; PlayFrame removes the object after drawing it once more.
 */
#include "game/destroy.h"

#include "game/enemies/city_attacker.h"
#include "game/enemies/fighter.h"
#include "game/level.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "sound/effects.h"
#include "video/frames.h"

namespace {

// Keeps the divisor of Rand() % n at 1 or more: a target 20 high gives 20 - 32 = -12, which
// becomes 1, so the offset is 0.
int32_t Max1(int32_t v) {
  return v > 1 ? v : 1;
}

}  // namespace

void DestroyObject(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.Dead = 1;
  // Copies: an explosion spawned into a full table may take this very slot.
  const int32_t x = o.X, y = o.Y, w = o.Width, h = o.Height;
  const int32_t debrisStyle = o.DebrisStyle;

  if (o.ExplosionStyle == 1) {
    // The screen test reads the slot, so it comes before the spawn that may reuse it.
    if (IsOnScreenX(slot)) SoundPlay(SoundExplosion, PlayModeVoice);
    // Centres a 64 by 64 picture on the object: a width of 100 starts it at x + 18, a width of 32
    // at x - 16.
    SpawnAnimation(x + (w - 64) / 2, y + (h - 64) / 2, FrameFireballFirst, FrameFireballLast, 3, 1,
                   LayerExplosions);
  } else if (o.ExplosionStyle == 2) {
    if (IsOnScreenX(slot)) SoundPlay(SoundExplosion, PlayModeVoice);
    SpawnAnimation(x + (w - 200) / 2, y - (h - 120) / 2, FrameBlastFirst, FrameBlastLast, 3, 1,
                   LayerExplosions);
  }

  int32_t pieces = 0;
  switch (debrisStyle) {
    case 1:
      pieces = 3;
      break;
    case 2:
      pieces = 6;
      break;
    case 3:
      pieces = 10;
      break;
    case 4:
      pieces = 50;
      break;
    case 5:
      pieces = 6;
      break;
    case 6:
      pieces = 10;
      break;
    default:
      return;
  }
  // A width of 96 gives offsets 0 to 63; 32 or less gives a divisor of 1 and offset 0.
  const int32_t wx = w > 32 ? w - 32 : 1;
  const int32_t hy = h > 32 ? h - 32 : 1;
  for (int32_t i = 0; i < pieces; i++) {
    int32_t dy, dx;
    if (debrisStyle <= 3) {
      dy = (Rand() % 15) - 10;
      dx = (Rand() % 20) - 10;
    } else if (debrisStyle == 4) {
      dy = (Rand() % 24) - 12;
      dx = (Rand() % 30) - 15;
    } else {
      // Cities throw every piece upward.
      dy = -((Rand() % 10) + 10);
      dx = (Rand() % 10) - 5;
    }
    // Separate statements fix the order of the Rand() calls, which would be unspecified among the
    // arguments of one call.
    const int32_t oy = Rand() % hy;
    const int32_t ox = Rand() % wx;
    const int32_t frame = FrameDebrisFirst + (Rand() % 4);
    SpawnDebris(frame, x + ox, y + oy, dx, dy, 1, LayerDebris);
  }
}

void HitSpark(int32_t target) {
  const GameObject& t = ObjectTable[target];
  const int32_t x = t.X, y = t.Y;
  const int32_t dy = (Rand() % 15) - 10;
  const int32_t dx = (Rand() % 20) - 10;
  const int32_t oy = Rand() % Max1(t.Height - 32);
  const int32_t ox = Rand() % Max1(t.Width - 32);
  const int32_t frame = FrameDebrisFirst + (Rand() % 4);
  SpawnDebris(frame, x + ox, y + oy, dx, dy, 1, LayerSparks);
  SoundPlay(SoundHitSpark, PlayModeVoice);
}

void ShootDown(int32_t target) {
  GameObject& t = ObjectTable[target];
  // Read before the explosion may reuse the slot of a full table.
  const int32_t kind = t.Kind, x = t.X, y = t.Y, points = t.Points;
  const int32_t attackState = t.Var3, targetCity = t.Var4;

  DestroyObject(target);
  Score += points;

  if (kind == KindCityAttacker) {
    // Takes back the mark DestroyObject set, since a wreck stays in play, even when hit again.
    t.Dead = 0;
    if (attackState == AttackWreck) {
      return;
    }
    // Only an attacker in these two states gives its city back, and the index is checked before it
    // is used.
    if ((attackState == AttackDescending || attackState == AttackBombing) && targetCity >= 0 &&
        targetCity < ObjectTableSize) {
      ObjectTable[targetCity].Var1 = 0;
      CitiesUnderAttack -= 1;
    }
    SoundPlay(SoundExplosion, PlayModeVoice);
    for (int32_t d = 20; d <= 76; d += 28) {
      SpawnAnimation(x + d, y - 2, FrameFireballFirst, FrameFireballLast, 3, 1, LayerShip);
    }
    if (Rand() % 100 < 50) {
      // The wreck stays in play and falls.
      t.Var3 = AttackWreck;
      t.Var0 = 0;
    } else {
      t.Dead = 1;
      for (int32_t i = 0; i < 10; i++) {
        const int32_t dy = (Rand() % 15) - 10;
        const int32_t dx = (Rand() % 20) - 10;
        const int32_t ox = (Rand() % 64) + 32;
        const int32_t frame = FrameDebrisFirst + (Rand() % 4);
        SpawnDebris(frame, x + ox, y + 40, dx, dy, 1, LayerDebris);
      }
    }
  } else if (kind == KindSplitter) {
    SpawnSplinter(x + 25, y + 25, 2, 192, 192);
    SpawnSplinter(x - 15, y + 25, 2, -192, 192);
    SpawnSplinter(x + 25, y - 15, 2, 192, -192);
    SpawnSplinter(x - 15, y - 15, 2, -192, -192);
    EnemyCount -= 1;
  } else if (kind == KindJammer) {
    JammerState = 0;
    EnemyCount -= 1;
  } else {
    EnemyCount -= 1;
  }
}

void SpawnAnimation(int32_t x, int32_t y, int32_t first, int32_t last, int32_t delay, int32_t loops,
                    int32_t layer) {
  GameObject& o = ObjectTable[AllocObject(UpdateAnimation, x, y, first, first)];
  o.Kind = KindAnimation;
  o.BoxLeft = 0;
  o.BoxTop = 0;
  o.BoxRight = 1;
  o.BoxBottom = 1;
  o.Dead = 0;
  o.HitPoints = 0;
  o.Damage = 0;
  o.ExplosionStyle = 0;
  o.DebrisStyle = 0;
  o.Var0 = 0;
  o.Var1 = delay;
  o.Var2 = first;
  o.Var3 = last;
  o.Var4 = loops;
  o.Layer = layer;
}

// Var0 counts updates up to the delay in Var1, which must be at least 1 to match. Pictures 10 to
// 12 with delay 3 and one loop end on the ninth update. Loops of -1 repeat forever.
void UpdateAnimation(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.Var0 += 1;
  if (o.Var0 != o.Var1) return;
  o.Var0 = 0;
  o.Frame += 1;
  if (o.Frame != o.Var3 + 1) return;
  o.Frame = o.Var2;
  if (o.Var4 == -1) return;
  o.Var4 -= 1;
  if (o.Var4 == 0) {
    // The last picture is what the final frame shows.
    o.Dead = 1;
    o.Frame = o.Var3;
  }
}

void SpawnDebris(int32_t frame, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t trail,
                 int32_t layer) {
  GameObject& o = ObjectTable[AllocObject(UpdateDebris, x, y, frame, frame)];
  o.Kind = KindDebris;
  o.BoxLeft = 0;
  o.BoxTop = 0;
  o.BoxRight = 0;
  o.BoxBottom = 0;
  o.Dead = 0;
  o.Layer = layer;
  o.HitPoints = 0;
  o.Damage = 0;
  o.ExplosionStyle = 0;
  o.DebrisStyle = 0;
  o.Var0 = dx;
  o.Var1 = dy;
  o.Var2 = trail;
  o.Var3 = 0;
}

void UpdateDebris(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.X += o.Var0;
  o.Y += o.Var1;
  // Var3 runs 3, 2, 1, 0 from its start at 0, so smoke comes on every fourth update.
  o.Var3 -= 1;
  if (o.Var3 < 0) o.Var3 = 3;
  if (o.Var3 == 0 && o.Var2 != 0) {
    SpawnAnimation(o.X + 8, o.Y + 8, FrameSmokeFirst, FrameSmokeLast, 3, 1, LayerCities);
  }
  // Gravity: one pixel per frame faster every second frame.
  if (o.Var3 % 2 == 0) o.Var1 += 1;
  // A piece below 600 that is still rising is kept until it falls.
  if (o.Y >= 600 && o.Var1 > 0) o.Dead = 1;
}
