#include "game/player.h"

#include "frontend/highscores.h"
#include "game/collision.h"
#include "game/destroy.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/objects.h"
#include "game/waves.h"
#include "shell/wndproc.h"
#include "sound/effects.h"
#include "video/background.h"
#include "video/display.h"
#include "video/fade.h"
#include "video/frames.h"

int32_t PlayerSlot = 0;
int32_t VelX = 0;
int32_t VelY = 0;
int32_t Facing = 1;
int32_t SlidePos = 528;
int32_t TurnLatch = 0;
int32_t FireCooldown = 0;
int32_t CameraRequest = 0;
int32_t ScrollStep = 0;
int32_t CameraY = 0;
int32_t Dying = 0;
int32_t DeathTimer = 0;
int32_t PaletteRestoreTimer = 0;
int32_t Lives = 0;
int32_t Score = 0;
int32_t Level = 0;

namespace {

constexpr int32_t SlideRight = 528;  // at rest facing right
constexpr int32_t SlideLeft = 112;   // at rest facing left

void DeathSequence() {
  DeathTimer -= 1;
  if (DeathTimer >= 0) return;  // hidden and still; the view stands still

  Lives -= 1;
  BigMessage("Gotcha!");
  for (int32_t i = 0; i < 15; i++) {
    DrawSavedScreen();
    FlipPage();
  }
  FadeOut();
  if (Lives > 0) {
    EndLevel();
    StartLevel(Level);
    PaletteRestoreTimer = 2;
  } else {
    CheckHighScore(Score, Level);
  }
}

}  // namespace

int32_t SpawnPlayer(int32_t x, int32_t y) {
  int32_t slot = AllocObject(UpdatePlayer, x, y, FrameShipRight, FrameShipRight);
  GameObject& o = ObjectTable[slot];
  o.Kind = KindPlayer;
  o.BoxLeft = 4;
  o.BoxTop = 4;
  o.BoxRight = 44;
  o.BoxBottom = 28;
  o.Layer = LayerShip;
  o.Damage = 0;
  o.ExplosionStyle = 1;
  o.DebrisStyle = 4;
  return slot;
}

void UpdatePlayer(int32_t slot) {
  if (PaletteRestoreTimer != 0) {
    PaletteRestoreTimer -= 1;
    if (PaletteRestoreTimer == 0) RestorePalette();
  }
  if (Dying == 1) {
    DeathSequence();
    return;
  }

  const int32_t w = WorldTilesX * 32;
  const int32_t h = WorldTilesY * 32;
  GameObject& o = ObjectTable[slot];

  // Inertia: 1/32 pixel per frame, right wins over left and up over down.
  if (InputFlags.KeyRight) {
    VelX += 32;
    if (VelX > 512) VelX = 512;
  } else if (InputFlags.KeyLeft) {
    VelX -= 32;
    if (VelX < -512) VelX = -512;
  } else if (VelX > 8) {
    VelX -= 8;
  } else if (VelX < -8) {
    VelX += 8;
  } else {
    VelX = 0;
  }

  // Reversing vertically stops the ship first.
  if (InputFlags.KeyUp) {
    if (VelY > 0) VelY = 0;
    VelY -= 80;
    if (VelY < -256) VelY = -256;
  } else if (InputFlags.KeyDown) {
    if (VelY < 0) VelY = 0;
    VelY += 80;
    if (VelY > 256) VelY = 256;
  } else if (VelY > 32) {
    VelY -= 80;
  } else if (VelY < -32) {
    VelY += 80;
  } else {
    VelY = 0;
  }

  o.FixedX += VelX;
  o.FixedY += VelY;
  o.FixedX = PosMod(o.FixedX, w * 32);
  o.X = o.FixedX / 32;
  o.Y = o.FixedY / 32;

  if (o.Y < 0) {
    o.Y = 0;
    o.FixedY = 0;
    VelY = 0;
  }
  if (o.Y > h - 32) {
    o.Y = h - 32;
    o.FixedY = o.Y * 32;
    VelY = 0;
  }

  // The camera follows the ship; during a slide it runs 16 pixels a frame ahead.
  int32_t step = VelX;
  if (SlidePos != SlideLeft && SlidePos != SlideRight) {
    SlidePos += Facing * 16;
    step += Facing * 512;
  }

  // One press turns once, however long it is held.
  if (InputFlags.KeyShift) {
    if (TurnLatch == 0) {
      TurnLatch = 1;
      Facing = -Facing;
      SlidePos += Facing * 16;
      step += Facing * 512;
      o.Frame = Facing == 1 ? FrameShipRight : FrameShipLeft;
    }
  } else {
    TurnLatch = 0;
  }

  CameraRequest = 1;
  ScrollStep = step;
  CameraY = (h - ViewHeight) * (o.Y - 32) / (h - 96);
  if (CameraY < 0) CameraY = 0;
  if (CameraY > h - ViewHeight) CameraY = h - ViewHeight;

  if (InputFlags.KeySpace && FireCooldown == 0) {
    FireCooldown = 5;
    SpawnShot(o.X - 1, o.Y + 25, Facing, 30);
    SoundPlay(SoundShot, PlayModeVoice);
  }
  if (FireCooldown > 0) FireCooldown -= 1;

  RunWaveSchedule();
}

void PlayerHit() {
  int32_t ship = -1;
  for (int32_t i = ObjectTableSize - 1; i >= 0; i--) {
    if (ObjectTable[i].InUse == 1 && ObjectTable[i].Kind == KindPlayer) {
      ship = i;
      break;
    }
  }
  if (ship < 0) return;
  Dying = 1;
  DeathTimer = 75;
  DestroyObject(ship);
  // The ship stays in the table, hidden, until the level restarts.
  ObjectTable[ship].Dead = 0;
}

void SpawnShot(int32_t x, int32_t y, int32_t dir, int32_t speed) {
  const int32_t f = dir == 1 ? FrameShotRight : FrameShotLeft;
  GameObject& o = ObjectTable[AllocObject(UpdateShot, x, y, f, f)];
  o.Kind = KindShot;
  o.BoxLeft = 5;
  o.BoxTop = 0;
  o.BoxRight = 45;
  o.BoxBottom = 3;
  o.Layer = LayerShots;
  o.Damage = 1;
  o.ExplosionStyle = 0;
  o.DebrisStyle = 0;
  o.Var0 = speed * dir;
}

void UpdateShot(int32_t slot) {
  GameObject& o = ObjectTable[slot];
  o.X = PosMod(o.X + o.Var0, WorldTilesX * 32);

  // One shot damages every enemy it overlaps this frame. A target shot down earlier in this
  // frame is still in use until the frame ends: it is shot down and scores again (NOT-BUGS.md).
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    GameObject& t = ObjectTable[i];
    if (t.InUse != 1 || t.Kind < KindFirstEnemy || ObjectsOverlap(slot, i) == 0) continue;
    o.Dead = 1;
    t.HitPoints -= o.Damage;
    if (t.HitPoints > 0) {
      HitSpark(i);
    } else {
      ShootDown(i);
    }
  }

  // A shot lives until it leaves the view.
  if (IsOnScreenX(slot) == 0) o.Dead = 1;
}
