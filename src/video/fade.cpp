/*
 * Darkens the screen by rewriting the display palette in steps while turning the sound down, and
 * can later bring the colours back from the saved copy, which the fade leaves untouched.
 */
#include "video/fade.h"

#include "sound/effects.h"
#include "video/display.h"

namespace {
constexpr int32_t FadeSteps = 86;  // 86 x 3 > 255: every colour is black at the end
}

void FadeOut() {
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = DisplayState.Palette;
  if (palette != nullptr) palette->GetEntries(0, 0, 256, entries);
  for (int32_t step = 0; step < FadeSteps; ++step) {
    for (PALETTEENTRY& entry : entries) {
      // The test against 2 keeps the byte from wrapping below zero: 4 goes to 1, then to 0.
      entry.peRed = entry.peRed > 2 ? static_cast<BYTE>(entry.peRed - 3) : 0;
      entry.peGreen = entry.peGreen > 2 ? static_cast<BYTE>(entry.peGreen - 3) : 0;
      entry.peBlue = entry.peBlue > 2 ? static_cast<BYTE>(entry.peBlue - 3) : 0;
    }
    if (palette != nullptr) palette->SetEntries(0, 0, 256, entries);
    SoundAdjustVolume(-step);
  }
  SoundStopAll();
  SoundSetVolume(0);
}

int32_t RestorePalette() {
  if (DisplayState.Palette == nullptr) return DDERR_INVALIDOBJECT;
  return DisplayState.Palette->SetEntries(0, 0, 256, DisplayState.SavedPalette);
}
