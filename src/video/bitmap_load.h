#pragma once
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/types.h"

// Pictures into surfaces, colour tables into palettes, colour keys.

// The 3-3-2 colour cube that every palette starts from.
extern const PALETTEENTRY CubePalette[256];

// Loads a picture into a slot, releasing what it held, and keys it on black. 1 or 0.
int32_t LoadImageSlot(int32_t slot, const char* name);

// Makes the palette built from a bitmap resource or picture file the display palette and copies
// it into SavedPalette. 1 set, 0 failed (after telling the user).
int32_t SetDisplayPalette(const char* name);

// The game palette, from the program's bitmap "PALETTE".
void LoadGamePalette();

// A new system-memory surface holding the bitmap (width, height 0: its own size), or none.
IDirectDrawSurface* LoadBitmapSurface(IDirectDraw* directDraw, const char* name, int32_t width,
                                      int32_t height);

// Loads the bitmap again into an existing surface. DD_OK or a failure code.
int32_t ReloadBitmapSurface(IDirectDrawSurface* surface, const char* name);

// Stretches the bitmap's rectangle (w, h 0: its own size) over the whole surface, by colour.
int32_t CopyBitmapToSurface(IDirectDrawSurface* surface, HBITMAP bitmap, int32_t x, int32_t y,
                            int32_t w, int32_t h);

// A palette object from a bitmap resource's or a BMP file's colour table (the cube where it
// gives none), or none.
IDirectDrawPalette* LoadPaletteObject(IDirectDraw* directDraw, const char* name);

// The pixel value that colour takes in the surface, or CLR_INVALID.
DWORD MatchSurfaceColor(IDirectDrawSurface* surface, COLORREF color);

// Source colour key of the surface = the pixel value of colour.
void SetSurfaceColorKey(IDirectDrawSurface* surface, COLORREF color);
