#pragma once
#include <cstdint>

#include "game/level.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "shell/wndproc.h"
#include "video/background.h"
#include "video/sheet_layout.h"
#include "video/sprites.h"

// The state every gameplay test starts from: an empty table over a 6400 x 640 wrapping world,
// the camera at (0, 0), every sprite frame 32 x 32 and no keys held. Tests share one process,
// so each one sets what it relies on.
inline void ResetGameWorld() {
  for (int32_t i = 0; i < SpriteFrameCount; i++) {
    SpriteFrame[i] = ImageRect{nullptr, 0, 0, 32, 32};
  }
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    ObjectTable[i] = GameObject{};
  }
  WorldTilesX = 200;
  WorldTilesY = 20;
  WrapX = 1;
  WrapY = 0;
  ScrollX = 0;
  ScrollY = 0;
  InputFlags = InputFlagSet{};
  RandState = 1;
  Score = 0;
  Lives = 3;
  Level = 1;
  Dying = 0;
  DeathTimer = 0;
  PaletteRestoreTimer = 0;
  VelX = 0;
  VelY = 0;
  Facing = 1;
  SlidePos = 528;
  TurnLatch = 0;
  FireCooldown = 0;
  CameraRequest = 0;
  EnemyCount = 0;
  JammerState = 0;
  CitiesUnderAttack = 0;
  MaxCitiesUnderAttack = 2;
  // A quiet stretch of the schedule: no fixed wave, no banner, no random wave.
  FrameCount = 1100;
  WaveThreshold = 0;
}

inline void SetFrameSize(int32_t frame, int32_t w, int32_t h) {
  SpriteFrame[frame] = ImageRect{nullptr, 0, 0, w, h};
}

// The size the game's layout gives the frame.
inline void UseLayoutSize(int32_t frame) {
  for (const SheetRun& run : FrameRuns) {
    if (frame >= run.First && frame <= run.Last) SetFrameSize(frame, run.Width, run.Height);
  }
}

inline void NoUpdate(int32_t) {}

// An enemy of the given kind with its box covering its whole w x h frame.
inline int32_t PlaceEnemy(int32_t kind, int32_t x, int32_t y, int32_t hitPoints = 1) {
  int32_t slot = AllocObject(NoUpdate, x, y, 4, 4);
  GameObject& o = ObjectTable[slot];
  o.Kind = kind;
  o.BoxLeft = 0;
  o.BoxTop = 0;
  o.BoxRight = o.Width;
  o.BoxBottom = o.Height;
  o.HitPoints = hitPoints;
  o.Points = 0;
  o.ExplosionStyle = 0;
  o.DebrisStyle = 0;
  return slot;
}

inline int32_t CountKind(int32_t kind) {
  int32_t n = 0;
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    if (ObjectTable[i].InUse == 1 && ObjectTable[i].Kind == kind) n++;
  }
  return n;
}

// A copy of the game's generator, to predict the draws that code under test makes.
struct RandCopy {
  uint32_t x;
  int32_t Next() {
    x = x * 214013u + 2531011u;
    return static_cast<int32_t>((x >> 16) & 0x7FFF);
  }
};
