#include "game/level.h"

#include "frontend/modes.h"
#include "game/destroy.h"
#include "game/hud.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/waves.h"
#include "shell/wndproc.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "video/background.h"
#include "video/bitmap_load.h"
#include "video/display.h"
#include "video/frames.h"
#include "video/sheet_layout.h"

int32_t CitiesUnderAttack = 0;
int32_t MaxCitiesUnderAttack = 2;

namespace {

// Levels 1 and 3: two 640 x 320 pictures, each twice side by side; the middle band slides at
// half the camera's speed.
void PaintPictureLevel(int32_t scenery, int32_t firstX) {
  PlaceTile(0, 0, 0, TileLevelUpper);
  PlaceTile(0, 20, 0, TileLevelUpper);
  PlaceTile(0, 0, 10, TileLevelLower);
  PlaceTile(0, 20, 10, TileLevelLower);
  for (int32_t r = 0; r < 640; r++) {
    RowRate[r] = (r >= 240 && r < 540) ? 16 : 32;
  }
  for (int32_t i = 0; i < 20; i++) {
    SpawnAnimation(320 * i + firstX, 240, scenery, scenery, 1, -1, LayerScenery);
  }
}

// Level 2: a band of its own tile per row, sliding fastest at the top and bottom.
void PaintBandLevel() {
  for (int32_t c = 0; c < 200; c++) {
    for (int32_t r = 0; r < 20; r++) {
      PlaceTile(0, c, r, r + 1);
    }
  }
  for (int32_t r = 0; r < 640; r++) {
    RowRate[r] = r < 320 ? ((319 - r) / 32) * 4 : ((r - 320) / 32) * 4;
  }
}

}  // namespace

void StartGame() {
  ClearScreen();
  LoadGamePalette();
  GameMode = ModePlay;
  Score = 0;
  Lives = 3;
  EndLevel();
  StartLevel(1);
}

void StartLevel(int32_t n) {
  ClearMessages();
  ClearObjects();

  WorldTilesX = 200;
  WorldTilesY = 20;
  WrapX = 1;
  WrapY = 0;
  InitBkg();
  if (n == 2) {
    PaintBandLevel();
  } else if (n == 1) {
    PaintPictureLevel(FrameSceneryMast, 100);
  } else if (n == 3) {
    PaintPictureLevel(FrameSceneryTower, 146);
  }

  Level = n;
  Dying = 0;
  PlayerSlot = SpawnPlayer(100, 140);
  SetBkgX(0, 0);
  SetBkgY(0, 0);
  VelX = 0;
  VelY = 0;
  SlidePos = 528;
  Facing = 1;
  CitiesUnderAttack = 0;
  MaxCitiesUnderAttack = 2;

  const int32_t w = WorldTilesX * 32;
  const int32_t h = WorldTilesY * 32;
  for (int32_t i = 0; i < 8; i++) {
    SpawnCity((w * i) / 8, h - 120);
  }

  FrameCount = 0;
  EnemyCount = 0;
  WaveThreshold = 4;
  JammerState = 0;

  SoundStopAll();
  InputFlags.KeySpace = 0;
  // Every level start, by the level keys and after a lost life too, plays the list from its
  // first track (NOT-BUGS.md).
  MusicClose();
  MusicStart(0);
}

void EndLevel() {
  // Before the first level there is no background to release.
  if (Level == 0) return;
  FreeBkg();
}

void SpawnCity(int32_t x, int32_t y) {
  GameObject& o = ObjectTable[AllocObject(UpdateCity, x, y, FrameCityWhole, FrameCityWhole)];
  o.Kind = KindCity;
  o.BoxLeft = 20;
  o.BoxTop = 40;
  o.BoxRight = 140;
  o.BoxBottom = 70;
  o.Dead = 0;
  o.Layer = LayerCities;
  o.HitPoints = 100;
  o.Damage = 0;
  o.ExplosionStyle = 2;
  o.DebrisStyle = 6;
  o.Var1 = 0;
}

void UpdateCity(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.Frame = o.BaseFrame + (o.HitPoints < 75 ? 1 : 0) + (o.HitPoints < 50 ? 1 : 0) +
            (o.HitPoints < 25 ? 1 : 0);
}
