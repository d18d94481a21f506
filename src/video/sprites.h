#pragma once
#include <cstdint>

#include "platform/display.h"

// A source rectangle on an image surface; right and bottom exclusive. Sprite frames, font
// glyphs and background tiles all use it.
struct ImageRect {
  IDirectDrawSurface* Surface;  // none until registered
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

constexpr int32_t SpriteFrameCount = 300;
constexpr int32_t FontCount = 3;
constexpr int32_t GlyphsPerFont = 92;  // character codes 32..123; glyph = code - 32
constexpr int32_t BkgTileCount = 300;

extern ImageRect SpriteFrame[SpriteFrameCount];
extern ImageRect FontGlyph[FontCount][GlyphsPerFont];
extern ImageRect BkgTile[BkgTileCount];

// Registration stores the slot's current surface and the rectangle. The slot must be loaded.
void RegisterFrame(int32_t frame, int32_t slot, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
void RegisterGlyph(int32_t font, int32_t glyph, int32_t slot, int32_t left, int32_t top,
                   int32_t right, int32_t bottom);
void RegisterTile(int32_t tile, int32_t slot, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);

// Colour-keyed blits into the back buffer, each issued once.
void DrawFrame(int32_t frame, int32_t x, int32_t y);  // unclipped; a lost surface is fatal
void DrawFrameClipped(int32_t frame, int32_t x, int32_t y, int32_t region);
void DrawGlyph(int32_t font, int32_t glyph, int32_t x, int32_t y);
