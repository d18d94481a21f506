// The program's own resources, compiled in from sources that assetgen generates.
#pragma once

// Registers the bitmap "PALETTE" (the game palette) and the WAVE sound "MUSIC" (the music
// ring's format and size) with the platform's resource registry. Call once at start.
void RegisterEmbeddedResources();

// The window's icon: 64 x 64 pixels, 0xAARRGGBB, rows top-down.
extern const unsigned int kVortaneIcon[64 * 64];
