#pragma once
#include <cstdint>

extern int32_t FrameCount;     // ship updates since the level started, held at 1000000
extern int32_t EnemyCount;     // live enemies that count toward the threshold
extern int32_t WaveThreshold;  // a random wave comes while EnemyCount is below this
extern int32_t JammerState;    // 0 no jammer, 1 a jammer in play, 2 the radar is jammed

// One step of the schedule; the last step of every live ship update.
void RunWaveSchedule();
