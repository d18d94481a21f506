#pragma once
#include <cstdint>

#include "platform/display.h"

// The scrolling background of play. Its scroll position is the camera of the whole world.

constexpr int32_t BkgRows = 1000;         // room in the row tables; rows 0..639 are used
constexpr int32_t BkgBufferWidth = 1280;  // twice the view, so any 640-wide window fits

extern int32_t WorldTilesX;  // world size in 32-pixel tiles, set by the level start
extern int32_t WorldTilesY;
extern IDirectDrawSurface* BkgBuffer;  // 1280 x (WorldTilesY x 32), system memory
extern int32_t ScrollX;                // camera's world x, 0 .. WorldTilesX x 32 - 1
extern int32_t ScrollY;                // camera's world y and first buffer row shown
extern int32_t ScrollAccX;             // pending scroll, 1/32 pixel, never reset
extern int32_t ScrollAccY;
extern int32_t RowRate[BkgRows];    // 1/32 pixel of slide per pixel of horizontal scroll
extern int32_t RowAcc[BkgRows];     // pending slide, 1/32 pixel
extern int32_t RowOffset[BkgRows];  // x in BkgBuffer where the row's visible window starts

void InitBkg();
void FreeBkg();
void PlaceTile(int32_t layer, int32_t column, int32_t row, int32_t tile);
void ScrollBkg(int32_t layer, int32_t dx, int32_t dy);  // amounts in 1/32 pixel
void SetBkgX(int32_t layer, int32_t x);
void SetBkgY(int32_t layer, int32_t y);
void DrawBkg();
