#pragma once
#include <cstdint>

// 1 when both slots are in use and their boxes touch or overlap, across the horizontal wrap.
// Looks at InUse only: an object marked Dead this frame still collides.
int32_t ObjectsOverlap(int32_t a, int32_t b);

// 1 when the two rectangles (edges included) meet.
int32_t RectsOverlap(int32_t l1, int32_t t1, int32_t r1, int32_t b1, int32_t l2, int32_t t2,
                     int32_t r2, int32_t b2);
