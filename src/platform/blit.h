// Pixel loops behind the display's blits and the page presentation. Callers have checked
// every rectangle; these only move bytes.
#pragma once

#include <cstdint>

namespace platform {

void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height);
// Pixels equal to key are left out.
void CopyRowsKeyed(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                   int height, uint8_t key);
// Pixels from low to high (inclusive) are left out.
void CopyRowsKeyRange(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                      int height, uint8_t low, uint8_t high);
void FillRows(uint8_t* dst, int pitch, int width, int height, uint8_t value);
// Nearest-pixel stretch of a srcW x srcH block onto dstW x dstH, with an optional key.
void StretchRows(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                 int srcW, int srcH, bool keyed, uint8_t low, uint8_t high);
// 8-bit indices to 32-bit colours through lut.
void ExpandPalette(uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width,
                   int height, const uint32_t* lut);

}  // namespace platform
