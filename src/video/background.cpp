#include "video/background.h"

#include "game/objects.h"
#include "platform/window.h"
#include "shell/wndproc.h"
#include "video/display.h"
#include "video/sprites.h"

int32_t WorldTilesX;
int32_t WorldTilesY;
IDirectDrawSurface* BkgBuffer;
int32_t ScrollX;
int32_t ScrollY;
int32_t ScrollAccX;
int32_t ScrollAccY;
int32_t RowRate[BkgRows];
int32_t RowAcc[BkgRows];
int32_t RowOffset[BkgRows];

namespace {

constexpr int32_t TileSize = 32;
constexpr int32_t BufferColumns = BkgBufferWidth / TileSize;  // 40: columns wrap here
constexpr int32_t RowWindow = 640;                            // the wrap of RowOffset
constexpr int32_t DrawHeight = 450;                           // rows of the view drawn
const char* const NoBufferText = "ERROR: Not enough memory in InitBkg Buffer!!!";

// Every tile painted since InitBkg, in order, so that a buffer the platform has taken away can be
// painted again (it comes back blank, and nothing else would repaint it before the next level).
struct Placement {
  int32_t Column;
  int32_t Row;
  int32_t Tile;
};
constexpr int32_t MaxPlacements = 8192;  // level 2 paints 4000 cells
Placement Placements[MaxPlacements];
int32_t PlacementCount;

void Paint(const Placement& p) {
  const ImageRect& record = BkgTile[p.Tile];
  RECT rect{record.Left, record.Top, record.Right, record.Bottom};
  BltFastLostOrBusy(BkgBuffer, PosMod(p.Column, BufferColumns) * TileSize,
                    PosMod(p.Row, WorldTilesY) * TileSize, record.Surface, &rect,
                    DDBLTFAST_NOCOLORKEY);
}

// A lost buffer: the pictures it is painted from are brought back first, then it is restored
// and repainted. Whatever fails is tried again by the next frame.
void RepairBkg() {
  if (RestoreSurfaces() != DD_OK) return;
  if (BkgBuffer->Restore() != DD_OK) return;
  for (int32_t i = 0; i < PlacementCount; ++i) Paint(Placements[i]);
}

// Rows that the per-row tables can hold of a world H pixels high.
int32_t TableRows(int32_t height) {
  return height < BkgRows ? height : BkgRows;
}

}  // namespace

void InitBkg() {
  ScrollX = 32;
  ScrollY = 32;
  // One background at a time: a buffer still held is let go rather than leaked.
  if (BkgBuffer != nullptr) {
    BkgBuffer->Release();
    BkgBuffer = nullptr;
  }
  DDSURFACEDESC desc = {};
  desc.dwSize = 108;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = BkgBufferWidth;
  desc.dwHeight = static_cast<DWORD>(WorldTilesY * TileSize);
  IDirectDrawSurface* surface = nullptr;
  if (DisplayState.DirectDraw == nullptr ||
      DisplayState.DirectDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK ||
      surface == nullptr) {
    MessageBoxA(DisplayState.Window, NoBufferText, "Vortane", MB_OK);
    // There is nothing to paint or draw the level from: the game ends.
    FatalError(NoBufferText);
  } else {
    BkgBuffer = surface;
  }
  for (int32_t r = 0; r < BkgRows; ++r) {
    RowAcc[r] = 0;
    RowOffset[r] = 0;
  }
  PlacementCount = 0;
}

void FreeBkg() {
  if (BkgBuffer == nullptr) return;
  BkgBuffer->Release();
  BkgBuffer = nullptr;
}

void PlaceTile(int32_t layer, int32_t column, int32_t row, int32_t tile) {
  (void)layer;
  if (BkgBuffer == nullptr || tile < 0 || tile >= BkgTileCount || WorldTilesY <= 0) return;
  const Placement placement{column, row, tile};
  if (PlacementCount < MaxPlacements) Placements[PlacementCount++] = placement;
  Paint(placement);
}

void ScrollBkg(int32_t layer, int32_t dx, int32_t dy) {
  (void)layer;
  const int32_t w = WorldTilesX * TileSize;
  const int32_t h = WorldTilesY * TileSize;
  if (w <= 0 || h <= 0) return;
  const int32_t rows = TableRows(h);
  ScrollAccX += dx;
  ScrollAccY += dy;

  // Whole pixels are taken out of the pending amount at once; the per-row slide is done once
  // with the step count multiplied in.
  if (ScrollAccX >= 32) {
    const int32_t steps = ScrollAccX / 32;
    ScrollAccX -= steps * 32;
    ScrollX = PosMod(ScrollX + PosMod(steps, w), w);
    for (int32_t r = 0; r < rows; ++r) {
      RowAcc[r] += RowRate[r] * steps;
      if (RowAcc[r] > 32) {
        RowOffset[r] = PosMod(RowOffset[r] + RowAcc[r] / 32, RowWindow);
        RowAcc[r] %= 32;
      }
    }
  }
  if (ScrollAccX <= -32) {
    const int32_t steps = -(ScrollAccX / 32);
    ScrollAccX += steps * 32;
    ScrollX = PosMod(ScrollX - PosMod(steps, w), w);
    for (int32_t r = 0; r < rows; ++r) {
      RowAcc[r] -= RowRate[r] * steps;
      if (RowAcc[r] < -32) {
        RowOffset[r] = PosMod(RowOffset[r] + RowAcc[r] / 32, RowWindow);
        RowAcc[r] %= 32;
      }
    }
  }
  if (ScrollAccY >= 32) {
    const int32_t steps = ScrollAccY / 32;
    ScrollAccY -= steps * 32;
    ScrollY = PosMod(ScrollY + PosMod(steps, h), h);
  }
  if (ScrollAccY <= -32) {
    const int32_t steps = -(ScrollAccY / 32);
    ScrollAccY += steps * 32;
    ScrollY = PosMod(ScrollY - PosMod(steps, h), h);
  }
}

void SetBkgX(int32_t layer, int32_t x) {
  ScrollBkg(layer, (x - ScrollX) * 32, 0);
}

void SetBkgY(int32_t layer, int32_t y) {
  ScrollBkg(layer, 0, (y - ScrollY) * 32);
}

void DrawBkg() {
  if (BkgBuffer == nullptr || DisplayState.BackBuffer == nullptr) return;
  if (ScrollY < 0 || ScrollY + DrawHeight > BkgRows) return;
  // A loss ends the background for this frame, as one met by a band would; the buffer is
  // repaired now so that the next frame draws it fully.
  if (BkgBuffer->IsLost() == DDERR_SURFACELOST) {
    RepairBkg();
    return;
  }
  const int32_t* offsets = RowOffset + ScrollY;
  int32_t start = 0;
  for (int32_t y = 1; y <= DrawHeight; ++y) {
    if (y != DrawHeight && offsets[y - 1] == offsets[y]) continue;
    const int32_t o = offsets[start];
    RECT rect{o, ScrollY + start, o + RowWindow, ScrollY + y};
    if (BltFastLostOrBusy(DisplayState.BackBuffer, 0, start, BkgBuffer, &rect,
                          DDBLTFAST_NOCOLORKEY) != DD_OK)
      return;
    start = y;
  }
}
