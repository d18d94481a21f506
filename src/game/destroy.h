#pragma once
#include <cstdint>

// Marks the object dead and throws the explosion and debris its style words ask for.
void DestroyObject(int32_t slot);

// A player shot hit the target and it still has hit points left: a spark inside it.
void HitSpark(int32_t target);
// A player shot took the target's last hit point: destruction, points, what it leaves behind.
void ShootDown(int32_t target);

// Explosions, smoke puffs and scenery. loops -1 runs forever.
void SpawnAnimation(int32_t x, int32_t y, int32_t first, int32_t last, int32_t delay, int32_t loops,
                    int32_t layer);
void UpdateAnimation(int32_t slot);

// Falling pieces and hit sparks; velocities in whole pixels per frame, trail 1 = smoke puffs.
void SpawnDebris(int32_t frame, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t trail,
                 int32_t layer);
void UpdateDebris(int32_t slot);
