#pragma once
#include <cstdint>

// Fades the screen and the sound to black and silence in 86 steps; blocks until done.
void FadeOut();

// Puts the colours of the last palette set back on screen. The platform's result code.
int32_t RestorePalette();
