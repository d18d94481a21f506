#include "platform/blit.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform {

void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(dst + static_cast<ptrdiff_t>(y) * dstPitch,
                src + static_cast<ptrdiff_t>(y) * srcPitch, static_cast<size_t>(width));
  }
}

namespace {

inline void KeyedScalar(uint8_t* d, const uint8_t* s, int n, uint8_t key) {
  for (int i = 0; i < n; ++i) {
    if (s[i] != key) d[i] = s[i];
  }
}

// 8 bytes at a time with a word mask: a byte of the mask is 0xFF where the source is the key.
inline uint64_t KeyMask64(uint64_t s, uint64_t keys) {
  uint64_t x = s ^ keys;  // 0 bytes where equal
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  uint64_t nonzero = ((x & kLow7) + kLow7) | x;  // high bit set where the byte is nonzero
  nonzero &= 0x8080808080808080ull;
  uint64_t zero = nonzero ^ 0x8080808080808080ull;
  return (zero >> 7) * 0xFF;
}

inline void KeyedRow8(uint8_t* d, const uint8_t* s, int n, uint8_t key) {
  const uint64_t keys = 0x0101010101010101ull * key;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t sv, dv;
    std::memcpy(&sv, s + i, 8);
    std::memcpy(&dv, d + i, 8);
    uint64_t m = KeyMask64(sv, keys);
    dv = (dv & m) | (sv & ~m);
    std::memcpy(d + i, &dv, 8);
  }
  KeyedScalar(d + i, s + i, n - i, key);
}

#if defined(__SSE2__)
inline void KeyedRowSse2(uint8_t* d, const uint8_t* s, int n, __m128i keys) {
  // Rows of 16 or more: whole vectors, then one last vector that overlaps the previous one.
  // Blending again where the result is already written changes nothing.
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i m = _mm_cmpeq_epi8(sv, keys);
    __m128i r = _mm_or_si128(_mm_and_si128(m, dv), _mm_andnot_si128(m, sv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
  if (i < n) {
    i = n - 16;
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i m = _mm_cmpeq_epi8(sv, keys);
    __m128i r = _mm_or_si128(_mm_and_si128(m, dv), _mm_andnot_si128(m, sv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
}
#endif

}  // namespace

void CopyRowsKeyed(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                   int height, uint8_t key) {
#if defined(__SSE2__)
  if (width >= 16) {
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    for (int y = 0; y < height; ++y) {
      KeyedRowSse2(dst + static_cast<ptrdiff_t>(y) * dstPitch,
                   src + static_cast<ptrdiff_t>(y) * srcPitch, width, keys);
    }
    return;
  }
#endif
  for (int y = 0; y < height; ++y) {
    KeyedRow8(dst + static_cast<ptrdiff_t>(y) * dstPitch,
              src + static_cast<ptrdiff_t>(y) * srcPitch, width, key);
  }
}

void CopyRowsKeyRange(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                      int height, uint8_t low, uint8_t high) {
  if (low == high) {
    CopyRowsKeyed(dst, dstPitch, src, srcPitch, width, height, low);
    return;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcPitch;
    for (int x = 0; x < width; ++x) {
      if (s[x] < low || s[x] > high) d[x] = s[x];
    }
  }
}

void FillRows(uint8_t* dst, int pitch, int width, int height, uint8_t value) {
  for (int y = 0; y < height; ++y) {
    std::memset(dst + static_cast<ptrdiff_t>(y) * pitch, value, static_cast<size_t>(width));
  }
}

void StretchRows(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                 int srcW, int srcH, bool keyed, uint8_t low, uint8_t high) {
  for (int y = 0; y < dstH; ++y) {
    // Sample at the centre of each destination pixel.
    int sy = static_cast<int>((static_cast<int64_t>(2 * y + 1) * srcH) / (2 * int64_t{dstH}));
    const uint8_t* s = src + static_cast<ptrdiff_t>(sy) * srcPitch;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    for (int x = 0; x < dstW; ++x) {
      int sx = static_cast<int>((static_cast<int64_t>(2 * x + 1) * srcW) / (2 * int64_t{dstW}));
      uint8_t v = s[sx];
      if (!keyed || v < low || v > high) d[x] = v;
    }
  }
}

namespace {

void ExpandRow(uint32_t* d, const uint8_t* s, int width, const uint32_t* lut) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    uint32_t four;
    std::memcpy(&four, s + x, 4);
    d[x] = lut[four & 0xFF];
    d[x + 1] = lut[(four >> 8) & 0xFF];
    d[x + 2] = lut[(four >> 16) & 0xFF];
    d[x + 3] = lut[four >> 24];
  }
  for (; x < width; ++x) d[x] = lut[s[x]];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight table lookups in one gather where the processor has it.
__attribute__((target("avx2"))) void ExpandRowAvx2(uint32_t* d, const uint8_t* s, int width,
                                                   const uint32_t* lut) {
  int x = 0;
  const int* table = reinterpret_cast<const int*>(lut);
  for (; x + 8 <= width; x += 8) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x));
    __m256i idx = _mm256_cvtepu8_epi32(bytes);
    __m256i px = _mm256_i32gather_epi32(table, idx, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), px);
  }
  ExpandRow(d + x, s + x, width - x, lut);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void ExpandPalette(uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width,
                   int height, const uint32_t* lut) {
  auto row = &ExpandRow;
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2()) row = &ExpandRowAvx2;
#endif
  for (int y = 0; y < height; ++y) {
    row(dst + static_cast<ptrdiff_t>(y) * dstPitchPixels,
        src + static_cast<ptrdiff_t>(y) * srcPitch, width, lut);
  }
}

}  // namespace platform
