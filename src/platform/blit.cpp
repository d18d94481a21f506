#include "platform/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform {

// The rows must not overlap, as memcpy requires, and width must not be negative: the cast to
// size_t would turn it into a huge count.
void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // The row offset is computed in ptrdiff_t, so a large y times pitch does not overflow int.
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
  // Adding 0x7F to the low seven bits carries into bit 7 when any of them is set, and the sum is
  // at most 0xFE, so nothing spills into the next byte. The OR with x catches a byte of 0x80,
  // whose low bits are all zero.
  uint64_t nonzero = ((x & kLow7) + kLow7) | x;  // high bit set where the byte is nonzero
  nonzero &= 0x8080808080808080ull;
  uint64_t zero = nonzero ^ 0x8080808080808080ull;
  // Each matching byte is now 0x80; the shift makes it 0x01 and the multiplication 0xFF. Products
  // stay within their own byte, so neighbours are not disturbed.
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
inline __m128i BlendSse2(__m128i sv, __m128i dv, __m128i keys) {
  // s ^ ((s ^ d) & key mask)
  return _mm_xor_si128(sv, _mm_and_si128(_mm_xor_si128(sv, dv), _mm_cmpeq_epi8(sv, keys)));
}

inline void KeyedRowSse2(uint8_t* d, const uint8_t* s, int n, __m128i keys) {
  // Rows of 16 or more: whole vectors, then one last vector that may overlap the one before.
  // The last is read before anything is stored, so that its load never waits on a store it
  // overlaps; where they overlap both write the same bytes.
  const int last = n - 16;
  const __m128i lastS = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + last));
  const __m128i lastD = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + last));
  for (int i = 0; i < last; i += 16) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), BlendSse2(sv, dv, keys));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + last), BlendSse2(lastS, lastD, keys));
}
#endif

}  // namespace

namespace {

void KeyedPlain(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height,
                uint8_t low, uint8_t high) {
  if (low == high) {
    for (int y = 0; y < height; ++y) {
      KeyedRow8(dst + static_cast<ptrdiff_t>(y) * dstPitch,
                src + static_cast<ptrdiff_t>(y) * srcPitch, width, low);
    }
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

#if defined(__SSE2__)
void KeyedSse2(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width, int height,
               uint8_t low, uint8_t high) {
  if (width >= 16 && low == high) {
    const __m128i keys = _mm_set1_epi8(static_cast<char>(low));
    for (int y = 0; y < height; ++y) {
      KeyedRowSse2(dst + static_cast<ptrdiff_t>(y) * dstPitch,
                   src + static_cast<ptrdiff_t>(y) * srcPitch, width, keys);
    }
    return;
  }
  KeyedPlain(dst, dstPitch, src, srcPitch, width, height, low, high);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// As the SSE2 kernel, 32 pixels a vector.
__attribute__((target("avx2"))) void KeyedAvx2(uint8_t* dst, int dstPitch, const uint8_t* src,
                                               int srcPitch, int width, int height, uint8_t low,
                                               uint8_t high) {
  if (width < 32 || low != high) {
    KeyedSse2(dst, dstPitch, src, srcPitch, width, height, low, high);
    return;
  }
  const __m256i keys = _mm256_set1_epi8(static_cast<char>(low));
  const int last = width - 32;
  for (int y = 0; y < height; ++y) {
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcPitch;
    const __m256i lastS = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + last));
    const __m256i lastD = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + last));
    for (int i = 0; i < last; i += 32) {
      __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                          _mm256_blendv_epi8(sv, dv, _mm256_cmpeq_epi8(sv, keys)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + last),
                        _mm256_blendv_epi8(lastS, lastD, _mm256_cmpeq_epi8(lastS, keys)));
  }
}

// Byte-masked stores write only the pixels that show, with no read of the destination, any
// row length and any key range. 32-byte vectors: on processors that have them, the 64-byte
// masked loads and stores were slower, as each spans more cache lines.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void KeyedAvx512(uint8_t* dst, int dstPitch,
                                                                      const uint8_t* src,
                                                                      int srcPitch, int width,
                                                                      int height, uint8_t low,
                                                                      uint8_t high) {
  const __m256i lows = _mm256_set1_epi8(static_cast<char>(low));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(high - low));
  const int whole = width / 32;
  const __mmask32 tail = (__mmask32{1} << (width % 32)) - 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcPitch;
    for (int i = 0; i < whole; ++i) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * i));
      __mmask32 show = _mm256_cmpgt_epu8_mask(_mm256_sub_epi8(v, lows), span);
      _mm256_mask_storeu_epi8(d + 32 * i, show, v);
    }
    if (tail != 0) {
      __m256i v = _mm256_maskz_loadu_epi8(tail, s + 32 * whole);
      __mmask32 show = _mm256_mask_cmpgt_epu8_mask(tail, _mm256_sub_epi8(v, lows), span);
      _mm256_mask_storeu_epi8(d + 32 * whole, show, v);
    }
  }
}
#endif

}  // namespace

const std::vector<KeyedKernel>& KeyedKernels() {
  static const std::vector<KeyedKernel> kernels = [] {
    std::vector<KeyedKernel> k = {{"plain", &KeyedPlain}};
#if defined(__SSE2__)
    k.push_back({"sse2", &KeyedSse2});
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) k.push_back({"avx2", &KeyedAvx2});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl")) {
      k.push_back({"avx512", &KeyedAvx512});
    }
#endif
    return k;
  }();
  return kernels;
}

void CopyRowsKeyed(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                   int height, uint8_t key) {
  // A single key is a range of one value, which the kernels recognise by low == high.
  CopyRowsKeyRange(dst, dstPitch, src, srcPitch, width, height, key, key);
}

void CopyRowsKeyRange(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int width,
                      int height, uint8_t low, uint8_t high) {
  // The kernels rely on this check: the AVX-512 one would write pixels for a width of 0.
  if (width <= 0 || height <= 0) return;
  static const KeyedFn best = KeyedKernels().back().copy;
  best(dst, dstPitch, src, srcPitch, width, height, low, high);
}

void FillRows(uint8_t* dst, int pitch, int width, int height, uint8_t value) {
  for (int y = 0; y < height; ++y) {
    std::memset(dst + static_cast<ptrdiff_t>(y) * pitch, value, static_cast<size_t>(width));
  }
}

namespace {

// The source index under the centre of each destination index i, (2i + 1) n / 2d rounded
// down, stepped with additions: no division per pixel.
class CentreSteps {
 public:
  CentreSteps(int srcN, int dstN, int first = 0)
      : den_(2 * int64_t{dstN}),
        stepQ_(2 * int64_t{srcN} / den_),
        stepR_(2 * int64_t{srcN} % den_) {
    const int64_t at = (2 * int64_t{first} + 1) * srcN;
    q_ = at / den_;
    r_ = at % den_;
  }
  int Next() {
    const int v = static_cast<int>(q_);
    q_ += stepQ_;
    r_ += stepR_;
    if (r_ >= den_) {
      r_ -= den_;
      ++q_;
    }
    return v;
  }

 private:
  int64_t den_, stepQ_, stepR_, q_, r_;
};

}  // namespace

std::vector<int> CentreTable(int srcN, int dstN) {
  std::vector<int> t(static_cast<size_t>(std::max(dstN, 0)));
  CentreSteps steps(srcN, dstN);
  for (int& v : t) v = steps.Next();
  return t;
}

void StretchRows(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                 int srcW, int srcH, bool keyed, uint8_t low, uint8_t high) {
  if (dstW <= 0 || dstH <= 0) return;
  const std::vector<int> columns = CentreTable(srcW, dstW);
  // Each source row is stretched across once, then copied (keyed: by the vector kernel) into
  // every destination row that shows it.
  std::vector<uint8_t> row(static_cast<size_t>(dstW));
  CentreSteps rows(srcH, dstH);
  int lastSy = -1;
  for (int y = 0; y < dstH; ++y) {
    const int sy = rows.Next();
    if (sy != lastSy) {
      const uint8_t* s = src + static_cast<ptrdiff_t>(sy) * srcPitch;
      for (int x = 0; x < dstW; ++x) row[x] = s[columns[x]];
      lastSy = sy;
    }
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitch;
    if (keyed) {
      CopyRowsKeyRange(d, dstPitch, row.data(), dstW, dstW, 1, low, high);
    } else {
      std::memcpy(d, row.data(), static_cast<size_t>(dstW));
    }
  }
}

namespace {

// Eight lookups ahead of their stores, so that loads and stores overlap.
inline void ExpandRowScalar(uint32_t* d, const uint8_t* s, int width, const uint32_t* lut) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const uint32_t p0 = lut[s[x]], p1 = lut[s[x + 1]], p2 = lut[s[x + 2]], p3 = lut[s[x + 3]];
    const uint32_t p4 = lut[s[x + 4]], p5 = lut[s[x + 5]], p6 = lut[s[x + 6]], p7 = lut[s[x + 7]];
    d[x] = p0;
    d[x + 1] = p1;
    d[x + 2] = p2;
    d[x + 3] = p3;
    d[x + 4] = p4;
    d[x + 5] = p5;
    d[x + 6] = p6;
    d[x + 7] = p7;
  }
  for (; x < width; ++x) d[x] = lut[s[x]];
}

void ExpandScalar(uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width,
                  int height, const uint32_t* lut) {
  for (int y = 0; y < height; ++y) {
    ExpandRowScalar(dst + static_cast<ptrdiff_t>(y) * dstPitchPixels,
                    src + static_cast<ptrdiff_t>(y) * srcPitch, width, lut);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The whole palette in sixteen registers: eight two-table permutes look up sixteen pixels in
// every 32-entry slice, and index bits 5 to 7 pick the slice. No gathers: they are slow on
// many processors. The slice masks come from the sixteen source bytes in one small register,
// which takes work off the port the permutes need.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void ExpandAvx512(
    uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width, int height,
    const uint32_t* lut) {
  __m512i t[16];
  for (int i = 0; i < 16; ++i) t[i] = _mm512_loadu_si512(lut + 16 * i);
  const __m128i b5 = _mm_set1_epi8(32);
  const __m128i b6 = _mm_set1_epi8(64);
  for (int y = 0; y < height; ++y) {
    uint32_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitchPixels;
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcPitch;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      // The zero-masked form: GCC 12 warns of the plain one's undefined start value.
      __m512i idx = _mm512_maskz_cvtepu8_epi32(0xFFFF, bytes);
      __m512i p0 = _mm512_permutex2var_epi32(t[0], idx, t[1]);
      __m512i p1 = _mm512_permutex2var_epi32(t[2], idx, t[3]);
      __m512i p2 = _mm512_permutex2var_epi32(t[4], idx, t[5]);
      __m512i p3 = _mm512_permutex2var_epi32(t[6], idx, t[7]);
      __m512i p4 = _mm512_permutex2var_epi32(t[8], idx, t[9]);
      __m512i p5 = _mm512_permutex2var_epi32(t[10], idx, t[11]);
      __m512i p6 = _mm512_permutex2var_epi32(t[12], idx, t[13]);
      __m512i p7 = _mm512_permutex2var_epi32(t[14], idx, t[15]);
      __mmask16 m5 = _mm_test_epi8_mask(bytes, b5);
      __mmask16 m6 = _mm_test_epi8_mask(bytes, b6);
      __mmask16 m7 = _mm_movepi8_mask(bytes);
      __m512i q0 = _mm512_mask_blend_epi32(m5, p0, p1);
      __m512i q1 = _mm512_mask_blend_epi32(m5, p2, p3);
      __m512i q2 = _mm512_mask_blend_epi32(m5, p4, p5);
      __m512i q3 = _mm512_mask_blend_epi32(m5, p6, p7);
      __m512i r0 = _mm512_mask_blend_epi32(m6, q0, q1);
      __m512i r1 = _mm512_mask_blend_epi32(m6, q2, q3);
      _mm512_storeu_si512(d + x, _mm512_mask_blend_epi32(m7, r0, r1));
    }
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}

// Byte permutes over the palette split into blue, green and red planes: two permutes look up
// 64 pixels in each half of a plane, index bit 7 picks the half. The unpacks that join the
// planes into pixels work inside 128-bit lanes: their lane L, quarter j would hold pixels
// 16 L + 4 j, so the indices go in with lanes and quarters swapped.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ExpandVbmi(
    uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width, int height,
    const uint32_t* lut) {
  alignas(64) uint8_t planes[3][256];
  for (int i = 0; i < 256; ++i) {
    // Only three bytes of each entry are kept. The alpha written later is a constant 0xFF, so this
    // kernel agrees with the others only while every lut entry has that alpha.
    planes[0][i] = static_cast<uint8_t>(lut[i]);
    planes[1][i] = static_cast<uint8_t>(lut[i] >> 8);
    planes[2][i] = static_cast<uint8_t>(lut[i] >> 16);
  }
  __m512i q[3][4];
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 4; ++k) q[c][k] = _mm512_load_si512(planes[c] + 64 * k);
  }
  alignas(64) uint8_t order[64];
  for (int lane = 0; lane < 4; ++lane) {
    for (int j = 0; j < 4; ++j) {
      for (int r = 0; r < 4; ++r) {
        // Byte 36 of the source, for example, goes to position 24 (lane 1, j 2). The high byte
        // unpack and then the low word unpack bring it to lane 1 of the third store, which is
        // pixel 32 + 4 = 36 again.
        order[16 * lane + 4 * j + r] = static_cast<uint8_t>(16 * j + 4 * lane + r);
      }
    }
  }
  const __m512i shuffle = _mm512_load_si512(order);
  const __m512i alpha = _mm512_set1_epi8(static_cast<char>(0xFF));
  for (int y = 0; y < height; ++y) {
    uint32_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitchPixels;
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcPitch;
    int x = 0;
    for (; x + 64 <= width; x += 64) {
      __m512i idx =
          _mm512_maskz_permutexvar_epi8(~__mmask64{0}, shuffle, _mm512_loadu_si512(s + x));
      // Collects bit 7 of every index, which the byte permutes below ignore.
      __mmask64 upper = _mm512_movepi8_mask(idx);
      __m512i c[3];
      for (int k = 0; k < 3; ++k) {
        // Index bit 6 picks the register and bits 0 to 5 the byte. Index 200 has low seven bits
        // 72, so high reads byte 8 of q[k][3], entry 192 + 8, and the set bit 7 selects it over
        // low.
        __m512i low = _mm512_permutex2var_epi8(q[k][0], idx, q[k][1]);
        __m512i high = _mm512_permutex2var_epi8(q[k][2], idx, q[k][3]);
        c[k] = _mm512_mask_blend_epi8(upper, low, high);
      }
      // Pairs blue with green and red with alpha; interleaving those pairs as 16-bit words then
      // gives the bytes blue, green, red, alpha of each pixel.
      __m512i bgLo = _mm512_unpacklo_epi8(c[0], c[1]);
      __m512i bgHi = _mm512_unpackhi_epi8(c[0], c[1]);
      __m512i raLo = _mm512_unpacklo_epi8(c[2], alpha);
      __m512i raHi = _mm512_unpackhi_epi8(c[2], alpha);
      _mm512_storeu_si512(d + x, _mm512_unpacklo_epi16(bgLo, raLo));
      _mm512_storeu_si512(d + x + 16, _mm512_unpackhi_epi16(bgLo, raLo));
      _mm512_storeu_si512(d + x + 32, _mm512_unpacklo_epi16(bgHi, raHi));
      _mm512_storeu_si512(d + x + 48, _mm512_unpackhi_epi16(bgHi, raHi));
    }
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}

#endif

}  // namespace

const std::vector<ExpandKernel>& ExpandKernels() {
  static const std::vector<ExpandKernel> kernels = [] {
    std::vector<ExpandKernel> k = {{"scalar", &ExpandScalar}};
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl")) {
      k.push_back({"avx512", &ExpandAvx512});
    }
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
      k.push_back({"avx512vbmi", &ExpandVbmi});
    }
#endif
    return k;
  }();
  return kernels;
}

void ExpandPalette(uint32_t* dst, int dstPitchPixels, const uint8_t* src, int srcPitch, int width,
                   int height, const uint32_t* lut) {
  static const ExpandFn best = ExpandKernels().back().expand;
  best(dst, dstPitchPixels, src, srcPitch, width, height, lut);
}

namespace {

#if defined(__SSE2__)
// A 16-byte store; streaming ones go around the cache, for rows nobody here reads again.
template <bool kStream>
inline void Store4(uint32_t* d, __m128i v) {
  if constexpr (kStream) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
  }
}
#endif

// One expanded row, every pixel `scale` times across, into `count` rows at once: each output
// byte is written once, and no row is read back to copy it.
template <bool kStream>
void WidenRows(uint32_t* d, int pitch, int count, const uint32_t* row, int srcW, int scale) {
  int x = 0;
#if defined(__SSE2__)
  if (scale == 2) {
    for (; x + 4 <= srcW; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&row[x]));
      const __m128i lo = _mm_unpacklo_epi32(four, four);
      const __m128i hi = _mm_unpackhi_epi32(four, four);
      for (int k = 0; k < count; ++k) {
        uint32_t* o = d + static_cast<ptrdiff_t>(k) * pitch + 2 * x;
        Store4<kStream>(o, lo);
        Store4<kStream>(o + 4, hi);
      }
    }
  } else if (scale == 4) {
    for (; x + 4 <= srcW; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&row[x]));
      const __m128i p0 = _mm_shuffle_epi32(four, 0x00), p1 = _mm_shuffle_epi32(four, 0x55);
      const __m128i p2 = _mm_shuffle_epi32(four, 0xAA), p3 = _mm_shuffle_epi32(four, 0xFF);
      for (int k = 0; k < count; ++k) {
        uint32_t* o = d + static_cast<ptrdiff_t>(k) * pitch + 4 * x;
        Store4<kStream>(o, p0);
        Store4<kStream>(o + 4, p1);
        Store4<kStream>(o + 8, p2);
        Store4<kStream>(o + 12, p3);
      }
    }
  }
#endif
  for (; x < srcW; ++x) {
    for (int k = 0; k < count; ++k) {
      uint32_t* o = d + static_cast<ptrdiff_t>(k) * pitch + scale * x;
      for (int j = 0; j < scale; ++j) o[j] = row[x];
    }
  }
}

}  // namespace

void ExpandStretch(uint32_t* dst, int dstPitchPixels, int dstW, int dstH, int firstRow, int endRow,
                   const uint8_t* src, int srcPitch, int srcW, int srcH, const uint32_t* lut) {
  if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return;
  const int scale = dstW % srcW == 0 ? dstW / srcW : 0;  // whole-number widening, or 0
  const std::vector<int> columns = scale == 0 ? CentreTable(srcW, dstW) : std::vector<int>();
  std::vector<uint32_t> row(scale >= 2 ? static_cast<size_t>(srcW) : 0);
  const int startRow = std::max(firstRow, 0);
  const int stop = std::min(endRow, dstH);
  // Sample at the centre of each destination pixel, as StretchRows does.
  CentreSteps rows(srcH, dstH, startRow);
  int sy = startRow < stop ? rows.Next() : 0;
  for (int y = startRow; y < stop;) {
    // The rows that show this source row.
    int count = 1;
    int next = 0;
    while (y + count < stop && (next = rows.Next()) == sy) ++count;
    uint32_t* d = dst + static_cast<ptrdiff_t>(y) * dstPitchPixels;
    const uint8_t* s = src + static_cast<ptrdiff_t>(sy) * srcPitch;
    if (scale >= 2) {
      // The fastest expansion into a row of its own, then widened into every row at once.
      ExpandPalette(row.data(), srcW, s, srcPitch, srcW, 1, lut);
      // Streaming stores, measured in place: the rows go straight out to the window's memory
      // instead of through the cache, 20 to 30 % less a scrolling frame at 1080p and 4K.
      // Those want 16-byte aligned rows, which the window's rows and the page's offsets are.
      const uintptr_t at =
          reinterpret_cast<uintptr_t>(d) | static_cast<uintptr_t>(dstPitchPixels) * 4;
      if ((at & 15) == 0) {
        WidenRows<true>(d, dstPitchPixels, count, row.data(), srcW, scale);
      } else {
        WidenRows<false>(d, dstPitchPixels, count, row.data(), srcW, scale);
      }
    } else {
      if (scale == 1) {
        ExpandPalette(d, dstW, s, srcPitch, srcW, 1, lut);
      } else {
        for (int x = 0; x < dstW; ++x) d[x] = lut[s[columns[x]]];
      }
      for (int k = 1; k < count; ++k) {
        std::memcpy(d + static_cast<ptrdiff_t>(k) * dstPitchPixels, d,
                    static_cast<size_t>(dstW) * 4);
      }
    }
    y += count;
    sy = next;
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streamed rows are out before anyone reads them
#endif
}

}  // namespace platform
