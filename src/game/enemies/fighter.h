#pragma once
#include <cstdint>

// Fighters home on the ship and cruise at their own altitude while out of sight; splinters are
// the four pieces of a shot-down splitter and home without cruising.
//
// Fighter words: Var0 x velocity, Var1 y velocity (1/32 pixel per frame), Var2 CruiseAltitude
// (world y), Var3 Agility (1 or 3). Splinter words: Var0, Var1 as the fighter, Var3 Agility (2).

// x may lie beyond the world's width; the first update wraps it.
void SpawnFighter(int32_t x, int32_t y, int32_t agility);
// vx, vy in 1/32 pixel per frame.
void SpawnSplinter(int32_t x, int32_t y, int32_t agility, int32_t vx, int32_t vy);

void UpdateFighter(int32_t slot);
void UpdateSplinter(int32_t slot);
