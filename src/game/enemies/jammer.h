#pragma once
#include <cstdint>

// The radar jammer stands still and, 100 updates after it arrives, sets JammerState to 2.
//
// Words: Var0 WarmUp (updates left before the radar is jammed), Var1 FrameTimer.

// Sets JammerState to 1 and counts in EnemyCount.
void SpawnJammer(int32_t x, int32_t y);

void UpdateJammer(int32_t slot);
