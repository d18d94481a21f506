#pragma once
#include <cstdint>

// 1 once a still frame has seen none of the leave keys held; a leave key acts only then.
extern int32_t StillLatch;

// The ModeStill frame: a leave key (Shift, Return, Space, Alt) goes to the title and main menu.
void StillFrame();
