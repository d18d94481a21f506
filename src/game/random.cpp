/*
 * Every caller advances one shared state, so call order shapes results.
 */
#include "game/random.h"

uint32_t RandState = 1;

int32_t Rand() {
  RandState = RandState * 214013u + 2531011u;
  // From state 1, the first call gives 2745024 >> 16 = 41.
  return static_cast<int32_t>((RandState >> 16) & 0x7FFF);
}
