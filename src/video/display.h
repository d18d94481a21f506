#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/types.h"

// The display objects of the program: the page on screen and its back buffer, the eight image
// slots, the message strip, the palette and its saved copy, and the clip regions.

constexpr int32_t SurfaceSlotCount = 8;  // SurfaceSlot 0..7
constexpr int32_t ClipRegionCount = 10;
constexpr int32_t ScreenWidth = 640;
constexpr int32_t ScreenHeight = 480;

// One image slot: its offscreen surface (none until first loaded) and the file it came from,
// kept so that the picture can be loaded again after a surface loss. The name is one of the
// program's constant strings, held by reference. Pictures pass into a surface by colour under
// the display palette, so the palette in force at the load is kept too: a reload under another
// one (a loss met on the title screen, or during a fade) would store other pixel values.
struct ImageSlot {
  IDirectDrawSurface* Surface;
  const char* FileName;
  PALETTEENTRY LoadPalette[256];
};

// A screen rectangle; right and bottom exclusive.
struct ClipRegion {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

struct DisplayObjects {
  HWND Window;                     // the game's one window, owner of its message boxes
  IDirectDraw* DirectDraw;         // the DirectDraw object
  IDirectDrawSurface* Primary;     // the page on screen now, after any number of flips
  IDirectDrawSurface* BackBuffer;  // attached to Primary; every frame is drawn here
  ImageSlot Slots[SurfaceSlotCount];
  IDirectDrawSurface* MessageStrip;  // 630 x 42, keyed on black, not restored after a loss
  IDirectDrawPalette* Palette;       // attached to Primary
  PALETTEENTRY SavedPalette[256];    // copy taken each time a palette is set
  ClipRegion ClipRegions[ClipRegionCount];
};

// The one program-wide display state. Start-up fills it, shut-down releases it.
extern DisplayObjects DisplayState;

// Primary, then every slot that holds a surface (reloading its picture). DD_OK, or the first
// failing code.
int32_t RestoreSurfaces();

void FlipPage();
void SaveScreen();       // the visible page into slot 0
void DrawSavedScreen();  // slot 0 into the back buffer
void ClearScreen();      // the visible page to pixel value 0

// Clears the screen, takes the picture's own palette, loads it into slot 0 and copies the given
// slot to the visible page. 1 shown, 0 failed.
int32_t ShowImageFile(const char* file, int32_t slot);

void SetClipRegion(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The lost-or-busy rule for one BltFast: issued again while the blitter is busy; a lost surface
// restores the surfaces and gives up; any other code gives up. The result is the last code:
// DD_OK when the copy was made.
int32_t BltFastLostOrBusy(IDirectDrawSurface* dest, int32_t x, int32_t y, IDirectDrawSurface* src,
                          const RECT* srcRect, DWORD flags);
