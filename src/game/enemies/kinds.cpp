/*
 * Holds the fixed values of the enemy kinds and turns a row into a live object. SpawnEnemy finds
 * the row by its Kind and copies it into a newly allocated slot. The spawner that called it then
 * adds the kind's own state.
 */
#include "game/enemies/kinds.h"

#include "sound/sound_ids.h"
#include "video/frames.h"

namespace {

// Rows are found by Kind, so their order is free. The city attacker's 10 hit points must match the
// 10 its spawner puts in Var6: with fewer here, its first update would already show the hit frame.
constexpr EnemyKind EnemyKinds[] = {
    {.Kind = KindFighter,
     .Frame = FrameFighterRight,
     .Layer = LayerShots,
     .BoxLeft = 5,
     .BoxTop = 5,
     .BoxRight = 28,
     .BoxBottom = 28,
     .Points = 999,
     .HitPoints = 1,
     .Damage = 2,
     .ExplosionStyle = 1,
     .DebrisStyle = 1,
     .RadarBlip = FrameBlipRed,
     .AlertSound = SoundWaveAlert},
    {.Kind = KindDrone,
     .Frame = FrameDroneFirst,
     .Layer = LayerShots,
     .BoxLeft = 2,
     .BoxTop = 2,
     .BoxRight = 34,
     .BoxBottom = 18,
     .Points = 25,
     .HitPoints = 1,
     .Damage = 2,
     .ExplosionStyle = 1,
     .DebrisStyle = 1,
     .RadarBlip = FrameBlipGreen,
     .AlertSound = SoundWaveAlert},
    {.Kind = KindCityAttacker,
     .Frame = FrameAttacker,
     .Layer = LayerShots,
     .BoxLeft = 30,
     .BoxTop = 5,
     .BoxRight = 130,
     .BoxBottom = 48,
     .Points = 60,
     .HitPoints = 10,
     .Damage = 10,
     .ExplosionStyle = 0,
     .DebrisStyle = 0,
     .RadarBlip = FrameBlipAmber,
     .AlertSound = SoundWaveAlert},
    {.Kind = KindSplitter,
     .Frame = FrameSplitter,
     .Layer = LayerShots,
     .BoxLeft = 4,
     .BoxTop = 4,
     .BoxRight = 27,
     .BoxBottom = 27,
     .Points = 40,
     .HitPoints = 5,
     .Damage = 1,
     .ExplosionStyle = 1,
     .DebrisStyle = 0,
     .RadarBlip = FrameBlipRed,
     .AlertSound = SoundWaveAlert},
    {.Kind = KindSplinter,
     .Frame = FrameSplinter,
     .Layer = LayerShots,
     .BoxLeft = 2,
     .BoxTop = 2,
     .BoxRight = 19,
     .BoxBottom = 19,
     .Points = 25,
     .HitPoints = 1,
     .Damage = 1,
     .ExplosionStyle = 1,
     .DebrisStyle = 0,
     .RadarBlip = FrameBlipRed,
     .AlertSound = SoundNone},
    {.Kind = KindJammer,
     .Frame = FrameJammerFirst,
     .Layer = LayerJammer,
     .BoxLeft = 4,
     .BoxTop = 4,
     .BoxRight = 25,
     .BoxBottom = 31,
     .Points = 60,
     .HitPoints = 5,
     .Damage = 0,
     .ExplosionStyle = 1,
     .DebrisStyle = 2,
     .RadarBlip = FrameBlipWhite,
     .AlertSound = SoundJammerAlert},
};

}  // namespace

// Scans the rows in turn; the pointer leads into the constant table, so it stays valid and must
// not be freed. RadarBlipFrame relies on the null for objects that are no enemies.
const EnemyKind* FindEnemyKind(int32_t kind) {
  for (const EnemyKind& k : EnemyKinds) {
    if (k.Kind == kind) return &k;
  }
  return nullptr;
}

// The kind must have a row, because the result of the lookup is used without a test. EnemyCount is
// left to the spawners, and the city attacker's does not raise it.
int32_t SpawnEnemy(int32_t kind, UpdateFn update, int32_t x, int32_t y) {
  const EnemyKind& k = *FindEnemyKind(kind);
  int32_t slot = AllocObject(update, x, y, k.Frame, k.Frame);
  GameObject& o = ObjectTable[slot];
  o.Kind = k.Kind;
  o.BoxLeft = k.BoxLeft;
  o.BoxTop = k.BoxTop;
  o.BoxRight = k.BoxRight;
  o.BoxBottom = k.BoxBottom;
  o.Dead = 0;
  o.Layer = k.Layer;
  o.Points = k.Points;
  // The object gets its own copy, so damage wears down this enemy and not the row that later ones
  // start from.
  o.HitPoints = k.HitPoints;
  o.Damage = k.Damage;
  o.ExplosionStyle = k.ExplosionStyle;
  o.DebrisStyle = k.DebrisStyle;
  return slot;
}
