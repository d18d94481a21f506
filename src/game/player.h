#pragma once
#include <cstdint>

// The ship's motion and the game's standing, all plain globals.
extern int32_t PlayerSlot;           // the ship's slot in the ObjectTable
extern int32_t VelX;                 // 1/32 pixel per frame, -512..512
extern int32_t VelY;                 // 1/32 pixel per frame, -256..256
extern int32_t Facing;               // +1 right, -1 left
extern int32_t SlidePos;             // 112..528 in steps of 16; 528 or 112 at rest
extern int32_t TurnLatch;            // 1 from a turn until the turn key is released
extern int32_t FireCooldown;         // frames until the next shot may leave, 0..5
extern int32_t CameraRequest;        // 1 once the ship has asked for a camera move this frame
extern int32_t ScrollStep;           // this frame's horizontal scroll, 1/32 pixel
extern int32_t CameraY;              // this frame's camera y, pixels
extern int32_t Dying;                // 1 from the hit until the level restarts
extern int32_t DeathTimer;           // frames left in the death pause
extern int32_t PaletteRestoreTimer;  // ship updates until the palette comes back
extern int32_t Lives;
extern int32_t Score;
extern int32_t Level;  // 1..3; 0 before the first game

int32_t SpawnPlayer(int32_t x, int32_t y);
void UpdatePlayer(int32_t slot);
void PlayerHit();

void SpawnShot(int32_t x, int32_t y, int32_t dir, int32_t speed);
void UpdateShot(int32_t slot);
