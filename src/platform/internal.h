// Shared between the units of the layer; not for the game.
#pragma once

#include "platform/device/device.h"
#include "platform/types.h"

namespace platform {

class Surface;

inline Device& Dev() {
  return *CurrentDevice();
}
// The device given to SetDevice, or nullptr.
Device* InstalledDevice();
// The application is active as the device says (after a device change).
void SyncFocus();

// Per-unit state, freed by ResetPlatformState.
// Ends a sound system left alive, with its buffers and its stream on the old device.
void ResetAudio();
void ResetWindows();
void ResetDisplay();
void ResetFiles();
// Forgets which unreadable files were already reported.
void ResetUserFiles();
void ResetGdi();

// Display objects not yet freed: DirectDraw objects, surfaces and palettes.
size_t LiveDisplayObjects();
// Every surface is lost (the headless device's fault).
void LoseAllSurfaces();
// The palette colours in force for matching pictures: the primary's palette, or nullptr.
const PALETTEENTRY* DisplayPalette();

// Device contexts of surfaces (bitmap unit).
HDC CreateSurfaceDC(Surface* surface);
void DestroySurfaceDC(HDC dc);

// Whether VORTANE_DEBUG asks for debug output on stderr.
bool DebugToStderr();

}  // namespace platform
