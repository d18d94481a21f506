#pragma once
#include <cstdint>

// Drones creep and bounce between two altitudes, splitters stand still; both fire aimed bullets
// by chance while on the view.
//
// Drone words: Var0 x step, Var1 y step (whole pixels, -1..1), Var2 GunFactor.
// Splitter words: Var0 GunFactor.
// Bullet words: Var0 x velocity, Var1 y velocity (1/32 pixel per frame), Var2 FrameRun.

void SpawnDrone(int32_t x, int32_t y, int32_t gunFactor);
void SpawnSplitter(int32_t x, int32_t y, int32_t gunFactor);
// frame is the first picture of a run of frameCount pictures.
void SpawnEnemyBullet(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t frame,
                      int32_t frameCount);

// Fires one bullet from slot at the ship (the caller has decided to fire); sound 5.
void FireAtPlayer(int32_t slot, int32_t gunFactor);

void UpdateDrone(int32_t slot);
void UpdateSplitter(int32_t slot);
void UpdateEnemyBullet(int32_t slot);

// The flight shared by bullets and bombs: move by the velocity in Var0/Var1 across the wrap,
// step the Var2-frame animation, and be used up on the ship.
void FlyProjectile(int32_t slot);
