#pragma once
#include <cstdint>

#include "video/frames.h"

// Where every sprite frame, background tile and font glyph sits in the image slots. The game
// registers its pictures from these tables and the data generator draws them by the same ones,
// so the two cannot drift apart. Header only: the generator includes it without the game.

// Cells First..Last of one size, laid out from (Left, Top) in rows of Columns cells.
struct SheetRun {
  int32_t First;
  int32_t Last;
  int32_t Slot;  // image slot 1..7
  int32_t Left;
  int32_t Top;
  int32_t Width;
  int32_t Height;
  int32_t Columns;
};

// One cell of a run; right and bottom exclusive.
struct SheetCell {
  int32_t Number;
  int32_t Slot;
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
};

constexpr SheetCell CellOf(const SheetRun& run, int32_t number) {
  const int32_t k = number - run.First;
  const int32_t left = run.Left + run.Width * (k % run.Columns);
  const int32_t top = run.Top + run.Height * (k / run.Columns);
  return {number, run.Slot, left, top, left + run.Width, top + run.Height};
}

// The sheet files of image slots 1..7 (slot 0 has none).
constexpr int32_t SheetSlotCount = 8;
constexpr const char* SheetFiles[SheetSlotCount] = {nullptr,      "data5.ruk", "data6.ruk",
                                                    "data7.ruk",  "data8.ruk", "data9.ruk",
                                                    "data10.ruk", "data11.ruk"};

constexpr int32_t FontSlot = 2;
// The radar noise fills the top of slot 7; the jammed radar shows a window of it.
constexpr int32_t NoiseSlot = 7;
constexpr int32_t NoiseWidth = 640;
constexpr int32_t NoiseHeight = 100;

inline constexpr SheetRun FrameRuns[] = {
    {FrameShipRight, FrameShipLeft, 1, 0, 0, 48, 32, 2},
    {FrameShotRight, FrameShotLeft, 1, 96, 0, 50, 4, 1},
    {FrameFighterRight, FrameFighterLeft, 1, 0, 32, 56, 32, 2},
    {FrameFireballFirst, FrameFireballLast, 1, 0, 256, 64, 64, 8},
    {FrameBlipWhite, FrameBlipGreen, 1, 0, 320, 4, 4, 4},
    {FramePanel, FramePanel, 1, 0, 372, 640, 32, 1},
    {FrameDroneFirst, FrameDroneLast, 1, 0, 124, 36, 20, 4},
    {FrameBulletFirst, FrameBulletLast, 1, 144, 124, 12, 12, 4},
    {FrameCityWhole, FrameCityLast, 1, 0, 144, 134, 80, 4},
    {FrameAttacker, FrameAttackerWreck, 1, 0, 64, 160, 60, 2},
    {FrameBomb, FrameBomb, 1, 320, 64, 4, 50, 1},
    {FrameSceneryTower, FrameSceneryTower, 5, 0, 0, 120, 300, 1},
    {FrameSceneryMast, FrameSceneryMast, 5, 320, 0, 214, 300, 1},
    {FrameSmokeFirst, FrameSmokeLast, 1, 0, 324, 16, 16, 5},
    {FrameBlastFirst, FrameBlastLast, 6, 0, 0, 200, 120, 3},
    {FrameDebrisFirst, FrameDebrisLast, 6, 0, 360, 32, 32, 4},
    {FrameJammerFirst, FrameJammerLast, 7, 0, 100, 30, 36, 3},
    {FrameSplitter, FrameSplitter, 7, 90, 100, 32, 32, 1},
    {FrameSplinter, FrameSplinter, 7, 122, 100, 22, 22, 1},
};

constexpr int32_t TileLevelUpper = 100;  // levels 1 and 3, whole slot 3
constexpr int32_t TileLevelLower = 101;  // whole slot 4
inline constexpr SheetRun TileRuns[] = {
    {0, 0, 1, 0, 448, 32, 32, 1},
    {1, 20, 1, 0, 224, 32, 32, 20},  // level 2's bands, one per row
    {TileLevelUpper, TileLevelUpper, 3, 0, 0, 640, 320, 1},
    {TileLevelLower, TileLevelLower, 4, 0, 0, 640, 320, 1},
};

// Glyph = character code - 32. Font 0 has no "z" (glyph 90) but a "{" below its two rows.
inline constexpr SheetRun Font0Runs[] = {
    {0, 89, FontSlot, 0, 0, 14, 14, 45},
    {91, 91, FontSlot, 0, 28, 14, 14, 1},
};
inline constexpr SheetRun Font1Runs[] = {
    {0, 79, FontSlot, 0, 42, 32, 32, 20},
    {80, 90, FontSlot, 0, 170, 32, 32, 11},
};
