#pragma once
#include <cstdint>

// The game's one random generator. It is its own linear congruential generator, not the C
// library's: x = x * 214013 + 2531011 (mod 2^32), result (x >> 16) & 0x7FFF. It starts at 1
// and is never seeded; start-up only advances it GetTickCount() mod 100 times.
extern uint32_t RandState;

// 0 .. 32767.
int32_t Rand();
