#include "video/display.h"

#include <cstring>

#include "shell/startup.h"
#include "video/bitmap_load.h"

DisplayObjects DisplayState;

namespace {

// The lost-or-busy rule: busy -> issue again, lost -> restore and give up, else give up.
// Returns the last code of the call; DD_OK only when the call itself succeeded.
template <typename Call>
int32_t LostOrBusy(Call call) {
  for (;;) {
    HRESULT result = call();
    if (result == DD_OK) return DD_OK;
    if (result == DDERR_WASSTILLDRAWING) continue;
    if (result == DDERR_SURFACELOST) RestoreSurfaces();
    return result;
  }
}

// The whole 640 x 480 screen, as a source rectangle.
RECT FullScreenRect() {
  RECT rect;
  rect.left = 0;
  rect.top = 0;
  rect.right = ScreenWidth;
  rect.bottom = ScreenHeight;
  return rect;
}

}  // namespace

int32_t BltFastLostOrBusy(IDirectDrawSurface* dest, int32_t x, int32_t y, IDirectDrawSurface* src,
                          const RECT* srcRect, DWORD flags) {
  if (dest == nullptr || src == nullptr) return DDERR_INVALIDPARAMS;
  RECT rect = *srcRect;
  return LostOrBusy([&] { return dest->BltFast(x, y, src, &rect, flags); });
}

int32_t RestoreSurfaces() {
  if (DisplayState.Primary == nullptr) return DDERR_SURFACELOST;
  HRESULT result = DisplayState.Primary->Restore();
  if (result != DD_OK) return result;
  // Pictures pass by colour, so each is matched again under the palette it is shown with, never
  // under one darkened by a fade: a sprite sheet under the palette it was loaded under (the
  // game's, even while the title's is in force), slot 0, the screen's backdrop, under the
  // palette last set. The screen's own entries are put back afterwards; the restored page is
  // blank meanwhile.
  IDirectDrawPalette* palette = DisplayState.Palette;
  PALETTEENTRY live[256] = {};
  if (palette != nullptr) palette->GetEntries(0, 0, 256, live);
  PALETTEENTRY current[256];
  std::memcpy(current, live, sizeof current);
  for (int32_t slot = 0; slot < SurfaceSlotCount; ++slot) {
    ImageSlot& entry = DisplayState.Slots[slot];
    IDirectDrawSurface* surface = entry.Surface;
    if (surface == nullptr) continue;
    result = surface->Restore();
    if (result != DD_OK) break;
    PALETTEENTRY* wanted = slot == 0 ? DisplayState.SavedPalette : entry.LoadPalette;
    if (palette != nullptr && std::memcmp(current, wanted, sizeof current) != 0) {
      palette->SetEntries(0, 0, 256, wanted);
      std::memcpy(current, wanted, sizeof current);
    }
    // A picture that will not reload only says so on the debug output.
    ReloadBitmapSurface(surface, entry.FileName);
  }
  if (palette != nullptr && std::memcmp(current, live, sizeof current) != 0) {
    palette->SetEntries(0, 0, 256, live);
  }
  return result;
}

void FlipPage() {
  if (DisplayState.Primary == nullptr) return;
  LostOrBusy([] { return DisplayState.Primary->Flip(nullptr, 0); });
}

void SaveScreen() {
  RECT rect = FullScreenRect();
  BltFastLostOrBusy(DisplayState.Slots[0].Surface, 0, 0, DisplayState.Primary, &rect,
                    DDBLTFAST_NOCOLORKEY);
}

void DrawSavedScreen() {
  RECT rect = FullScreenRect();
  BltFastLostOrBusy(DisplayState.BackBuffer, 0, 0, DisplayState.Slots[0].Surface, &rect,
                    DDBLTFAST_NOCOLORKEY);
}

void ClearScreen() {
  IDirectDrawSurface* primary = DisplayState.Primary;
  if (primary == nullptr) return;
  DDBLTFX fx = {};
  fx.dwSize = 100;
  fx.dwFillColor = 0;
  // A fill that keeps failing must not hang the game: a lost page is restored and filled
  // again, and after FillRetryLimit tries the clear is given up.
  for (int32_t attempt = 0; attempt < FillRetryLimit; ++attempt) {
    HRESULT result = primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    if (result == DD_OK) return;
    if (result == DDERR_SURFACELOST && RestoreSurfaces() != DD_OK) return;
  }
}

int32_t ShowImageFile(const char* file, int32_t slot) {
  ClearScreen();
  if (SetDisplayPalette(file) == 0) return 0;
  if (LoadImageSlot(0, file) == 0) return 0;
  if (slot < 0 || slot >= SurfaceSlotCount) return 0;
  RECT rect = FullScreenRect();
  return BltFastLostOrBusy(DisplayState.Primary, 0, 0, DisplayState.Slots[slot].Surface, &rect,
                           DDBLTFAST_NOCOLORKEY) == DD_OK
             ? 1
             : 0;
}

void SetClipRegion(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (index < 0 || index >= ClipRegionCount) return;
  DisplayState.ClipRegions[index] = ClipRegion{left, top, right, bottom};
}
