/*
 * Runs the jammer, which animates on the spot while a warm-up counts down to the state in which
 * DrawRadar shows noise instead of blips.
 */
#include "game/enemies/jammer.h"

#include "game/collision.h"
#include "game/enemies/kinds.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/waves.h"
#include "video/frames.h"

void SpawnJammer(int32_t x, int32_t y) {
  int32_t slot = SpawnEnemy(KindJammer, UpdateJammer, x, y);
  GameObject& o = ObjectTable[slot];
  o.Var0 = 100;
  o.Var1 = 3;
  JammerState = 1;
  EnemyCount += 1;
}

void UpdateJammer(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.Var1 -= 1;
  if (o.Var1 <= 0) {
    o.Var1 = 3;
    o.Frame += 1;
    if (o.Frame == o.BaseFrame + (FrameJammerLast - FrameJammerFirst + 1)) o.Frame = o.BaseFrame;
  }
  // Var0 rests at 0 afterwards, so state 2 is set once, on the 100th update.
  if (o.Var0 > 0) {
    o.Var0 -= 1;
    if (o.Var0 == 0) JammerState = 2;
  }
  if (Dying == 0 && ObjectsOverlap(slot, PlayerSlot) == 1) PlayerHit();
}
