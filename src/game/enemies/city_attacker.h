#pragma once
#include <cstdint>

// The city attacker cruises, locks onto a free city, descends, bombs it down and climbs back;
// shot down, it may fall as a burning wreck.
//
// Attacker words: Var0 speed (whole pixels per frame, signed; the wreck's falling speed),
// Var3 AttackState, Var4 TargetCity (slot, -1 none), Var5 HomeAltitude, Var6 LastHitPoints,
// Var7 AttackTimer (the smoke counter of a wreck).
// Bomb words: Var0 vx, Var1 vy (1/32 pixel per frame), Var2 FrameRun, Var3 Lifetime.

constexpr int32_t AttackCruising = 0;
constexpr int32_t AttackDescending = 1;
constexpr int32_t AttackBombing = 2;
constexpr int32_t AttackWreck = 3;

void SpawnCityAttacker(int32_t x, int32_t y, int32_t speed);
void SpawnBomb(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t frame, int32_t frameCount,
               int32_t life);

void UpdateCityAttacker(int32_t slot);
void UpdateBomb(int32_t slot);
