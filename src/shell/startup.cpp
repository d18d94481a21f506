/*
 * Brings the program from nothing to a state the main loop can run: a full-screen 640 by 480
 * display, sound, palette, images and the tables that map tile, glyph and frame numbers to
 * rectangles on those images. StartUp drives the sequence and stops at the first fatal failure,
 * which goes through StartUpFailed so that the display is released before the user is told. The
 * display objects live in the shared DisplayState, so release can cope with a start that got only
 * part of the way. The window procedure also calls ReleaseDisplay when the window is destroyed.
 */
#include "shell/startup.h"

#include <iterator>

#include "frontend/menus.h"
#include "game/objects.h"
#include "game/random.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "video/bitmap_load.h"
#include "video/display.h"
#include "video/sheet_layout.h"
#include "video/sprites.h"

// Slot numbers from the sheet tables index the display's surface slots directly, so unequal counts
// must stop the build.
static_assert(SheetSlotCount == SurfaceSlotCount);

namespace {

// The order matters: StartUp copies each name to the same index of MusicFiles.
const char* const MusicFileNames[MusicFileCount] = {
    "data1.ruk",   "data2.ruk",   "data3.ruk",   "patt16d.wav", "patt16e.wav",
    "patt16f.wav", "patt16g.wav", "patt16h.wav", "patt16i.wav", "patt16j.wav"};

// Both ends of a run are included: First 5 and Last 7 register 5, 6 and 7, while a Last below
// First registers nothing.
template <typename Register>
void RegisterRuns(const SheetRun* runs, size_t count, Register reg) {
  for (size_t i = 0; i < count; ++i) {
    for (int32_t n = runs[i].First; n <= runs[i].Last; ++n) {
      const SheetCell c = CellOf(runs[i], n);
      reg(n, c.Slot, c.Left, c.Top, c.Right, c.Bottom);
    }
  }
}

void RegisterSheets() {
  RegisterRuns(TileRuns, std::size(TileRuns), RegisterTile);
  RegisterRuns(Font0Runs, std::size(Font0Runs),
               [](int32_t g, int32_t slot, int32_t l, int32_t t, int32_t r, int32_t b) {
                 RegisterGlyph(0, g, slot, l, t, r, b);
               });
  RegisterRuns(Font1Runs, std::size(Font1Runs),
               [](int32_t g, int32_t slot, int32_t l, int32_t t, int32_t r, int32_t b) {
                 RegisterGlyph(1, g, slot, l, t, r, b);
               });
  RegisterRuns(FrameRuns, std::size(FrameRuns), RegisterFrame);
}

}  // namespace

int32_t FillBlack(IDirectDrawSurface* surface) {
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0;
  for (int32_t tries = 0; tries < FillRetryLimit; ++tries) {
    if (surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx) == DD_OK) return 1;
  }
  return 0;
}

// A failure returns at once and leaves what was already created in DisplayState, for StartUpFailed
// to release.
int32_t InitDisplay(HINSTANCE hInstance, int32_t nCmdShow) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // No background brush: WndProc also answers WM_ERASEBKGND itself, so Windows paints nothing
  // behind the game.
  wc.hbrBackground = nullptr;
  wc.lpszMenuName = "Vortane";
  wc.lpszClassName = "Vortane";
  RegisterClassA(&wc);

  // WndProc already receives messages such as WM_CREATE during this call, before
  // DisplayState.Window is set.
  DisplayState.Window =
      CreateWindowExA(0, "Vortane", "Vortane", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, hInstance, nullptr);
  if (DisplayState.Window == nullptr) return 0;
  ShowWindow(DisplayState.Window, nCmdShow);
  UpdateWindow(DisplayState.Window);
  SetFocus(DisplayState.Window);

  if (DirectDrawCreate(nullptr, &DisplayState.DirectDraw, nullptr) != DD_OK) return 0;
  // Exclusive mode must be held before the display mode is changed and the flipping surfaces are
  // created.
  if (DisplayState.DirectDraw->SetCooperativeLevel(
          DisplayState.Window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT) != DD_OK) {
    return 0;
  }
  if (DisplayState.DirectDraw->SetDisplayMode(640, 480, 8) != DD_OK) return 0;

  DDSURFACEDESC ddsd = {};
  ddsd.dwSize = sizeof(ddsd);
  ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  ddsd.dwBackBufferCount = 1;
  if (DisplayState.DirectDraw->CreateSurface(&ddsd, &DisplayState.Primary, nullptr) != DD_OK) {
    return 0;
  }
  DDSCAPS caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (DisplayState.Primary->GetAttachedSurface(&caps, &DisplayState.BackBuffer) != DD_OK) {
    return 0;
  }

  DDSURFACEDESC strip = {};
  strip.dwSize = sizeof(strip);
  strip.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  strip.dwWidth = 630;
  strip.dwHeight = 42;
  strip.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  if (DisplayState.DirectDraw->CreateSurface(&strip, &DisplayState.MessageStrip, nullptr) !=
      DD_OK) {
    return 0;
  }
  SetSurfaceColorKey(DisplayState.MessageStrip, RGB(0, 0, 0));

  SetClipRegion(0, 0, 0, 640, 448);      // the play view above the panel
  SetClipRegion(1, 120, 448, 520, 480);  // the radar's window in the panel

  // The results are ignored on purpose of flow: a fill that gives up does not fail the start.
  FillBlack(DisplayState.Primary);
  FillBlack(DisplayState.BackBuffer);
  return 1;
}

void ReleaseDisplay() {
  // A null DirectDraw means nothing was created or all is already released, which makes a repeated
  // call harmless.
  if (DisplayState.DirectDraw == nullptr) return;
  if (DisplayState.Primary != nullptr) {
    DisplayState.Primary->Release();  // its back buffer goes with it
    DisplayState.Primary = nullptr;
    DisplayState.BackBuffer = nullptr;
  }
  for (int32_t slot = 0; slot < SurfaceSlotCount; ++slot) {
    if (DisplayState.Slots[slot].Surface != nullptr) {
      DisplayState.Slots[slot].Surface->Release();
      DisplayState.Slots[slot].Surface = nullptr;
    }
  }
  if (DisplayState.Palette != nullptr) {
    DisplayState.Palette->Release();
    DisplayState.Palette = nullptr;
  }
  DisplayState.DirectDraw->Release();  // the message strip goes with it
  DisplayState.DirectDraw = nullptr;
  DisplayState.MessageStrip = nullptr;
}

// DestroyWindow sends WM_DESTROY before it returns, so WndProc shuts the sound down and calls
// ReleaseDisplay a second time, which then returns at once.
int32_t StartUpFailed(HWND window, const char* text) {
  // The box comes after exclusive mode and the display mode have been given up.
  ReleaseDisplay();
  MessageBoxA(window, text, "Vortane", MB_OK);
  DestroyWindow(window);
  return 0;
}

int32_t StartUp(HINSTANCE hInstance, int32_t nCmdShow) {
  if (InitDisplay(hInstance, nCmdShow) == 0) {
    return StartUpFailed(DisplayState.Window,
                         "DirectDraw Initialization Failed. Please ensure that you have a current "
                         "version of DirectX on your system.");
  }
  // This needs the window, since the sound's cooperative level is tied to it.
  SoundInit(DisplayState.Window);  // without sound the game runs silent
  if (SetDisplayPalette("PALETTE") == 0) {
    return StartUpFailed(DisplayState.Window,
                         "DirectDraw Palette Initialization Failed. Please ensure that you have a "
                         "current version of DirectX on your system.");
  }
  for (int32_t slot = 1; slot < SurfaceSlotCount; ++slot) {
    if (LoadImageSlot(slot, SheetFiles[slot]) == 0) {
      return StartUpFailed(DisplayState.Window, "File missing. Please re-install all files.");
    }
  }

  // The generator is never seeded: the tick count alone makes one run differ from the next.
  uint32_t warmUp = static_cast<uint32_t>(GetTickCount()) % 100u;
  // The remainder gives 0 to 99 discarded numbers: a tick count of 123456 discards 56.
  for (uint32_t i = 0; i < warmUp; ++i) Rand();

  LoadGamePalette();
  ClearObjects();
  ClearScreen();

  RegisterSheets();

  // With sound disabled each load reports success, so a silent run does not bring up this box.
  if (LoadAllEffects() == 0) MessageBoxA(nullptr, "BLA", "No Voices!", MB_OK);
  for (int32_t i = 0; i < MusicFileCount; ++i) MusicFiles[i] = MusicFileNames[i];
  InitMenus();

  // MainLoopPass counts this down 4, 3, 2, 1 and opens the main menu on reaching 0, where it also
  // clears MusicSuspended.
  MenuDelay = 4;
  MusicSuspended = 1;  // the loop lets the music start with the main menu
  return 1;
}
