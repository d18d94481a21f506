// Pixel loops behind the display's blits and the page presentation. Callers have checked
// every rectangle; these only move bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height);
// Pixels equal to key are left out.
void CopyRowsKeyed(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                   int height, uint8_t key);
// Pixels from low to high (inclusive) are left out.
void CopyRowsKeyRange(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                      int height, uint8_t low, uint8_t high);
// The keyed copy's kernels, as for the expansion below: the plain loop first, CopyRowsKeyRange
// uses the last. Pixels from low to high (inclusive) are left out.
using KeyedFn = void (*)(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                         int height, uint8_t low, uint8_t high);
struct KeyedKernel {
  const char* name;
  KeyedFn copy;
};
const std::vector<KeyedKernel>& KeyedKernels();
void FillRows(uint8_t* dst, int pitch, int width, int height, uint8_t value);
// The source index under the centre of each of dstN destination indices, (2i + 1) srcN / 2 dstN
// rounded down: the nearest-pixel stretches' sampling.
std::vector<int> CentreTable(int srcN, int dstN);
// Nearest-pixel stretch of a srcW x srcH block onto dstW x dstH, with an optional key.
void StretchRows(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                 int srcW, int srcH, bool keyed, uint8_t low, uint8_t high);
// 8-bit indices to 32-bit colours through lut, whose entries all have 0xFF alpha.
void ExpandPalette(uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width,
                   int height, const uint32_t* lut);

// The srcW x srcH indices expanded and stretched to dstW x dstH in one pass (nearest pixel,
// sampled at each destination pixel's centre), writing only destination rows firstRow to
// endRow - 1.
void ExpandStretch(uint32_t* dst, int dstPitchPixels, int dstW, int dstH, int firstRow, int endRow,
                   const uint8_t* src, int srcPitch, int srcW, int srcH, const uint32_t* lut);

// The expansion's kernels, the plain loop first, then those this processor can run; they all
// draw the same pixels, and ExpandPalette uses the last.
using ExpandFn = void (*)(uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch,
                          int width, int height, const uint32_t* lut);
struct ExpandKernel {
  const char* name;
  ExpandFn expand;
};
const std::vector<ExpandKernel>& ExpandKernels();

}  // namespace platform
