#pragma once
#include <cstdint>

#include "game/objects.h"

// The constants of each enemy kind, in one table: the spawners set an enemy up from its row,
// the radar shows it by its blip, the wave schedule sounds its alert, and the destruction code
// reads the points, explosion and debris the spawner copied into the object.

struct EnemyKind {
  int32_t Kind;
  int32_t Frame;  // BaseFrame and first Frame
  int32_t Layer;
  int32_t BoxLeft;  // collision box, offsets from X/Y, edges included
  int32_t BoxTop;
  int32_t BoxRight;
  int32_t BoxBottom;
  int32_t Points;
  int32_t HitPoints;
  int32_t Damage;
  int32_t ExplosionStyle;
  int32_t DebrisStyle;
  int32_t RadarBlip;   // sprite frame of its blip
  int32_t AlertSound;  // played as its wave arrives, SoundNone when it comes unannounced
};

// The row of an enemy kind, or null for a kind that is no enemy.
const EnemyKind* FindEnemyKind(int32_t kind);

// Allocates an object at (x, y) and sets every field of its kind's row; the spawner sets the
// words. Returns the slot.
int32_t SpawnEnemy(int32_t kind, UpdateFn update, int32_t x, int32_t y);
