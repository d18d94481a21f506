#include "platform/blit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

std::vector<uint32_t> RandomPalette(std::mt19937& rng) {
  std::vector<uint32_t> lut(256);
  for (auto& c : lut) c = 0xFF000000u | (rng() & 0xFFFFFF);
  return lut;
}

// Every kernel this processor runs against the plain lookup, on widths that end inside and
// outside whole vectors and with pitches wider than the rows.
TEST(Expand, EveryKernelDrawsWhatTheTableSays) {
  std::mt19937 rng(7);
  const int widths[] = {1, 15, 16, 17, 63, 64, 65, 130, 640};
  for (const platform::ExpandKernel& k : platform::ExpandKernels()) {
    for (int w : widths) {
      const int h = 5, srcPitch = w + 3, dstPitch = w + 5;
      auto src = RandomBytes(rng, static_cast<size_t>(srcPitch) * h);
      auto lut = RandomPalette(rng);
      std::vector<uint32_t> dst(static_cast<size_t>(dstPitch) * h, 0x12345678u);
      k.expand(dst.data(), dstPitch, src.data(), srcPitch, w, h, lut.data());
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < dstPitch; ++x) {
          uint32_t want = x < w ? lut[src[y * srcPitch + x]] : 0x12345678u;
          ASSERT_EQ(dst[y * dstPitch + x], want)
              << k.name << " width " << w << " at " << x << "," << y;
        }
      }
    }
  }
}

// Whole and fractional scales, and only some rows: each pixel is the source pixel under the
// centre of it, and rows outside the range keep what they had.
TEST(Expand, StretchedInOnePass) {
  struct Case {
    int dstW, dstH, first, end;
  };
  const Case cases[] = {
      {640, 480, 0, 480}, {1280, 960, 0, 960},   {1920, 1440, 100, 700}, {800, 600, 0, 600},
      {320, 240, 0, 240}, {1440, 1080, 1, 1079}, {1280, 960, 37, 38},    {2560, 1920, 3, 1917},
  };
  std::mt19937 rng(11);
  const int srcW = 640, srcH = 480, srcPitch = 656;
  auto src = RandomBytes(rng, static_cast<size_t>(srcPitch) * srcH);
  auto lut = RandomPalette(rng);
  for (const Case& c : cases) {
    // Rows on 16-byte boundaries (streaming stores) and off them.
    for (int pad : {8, 1}) {
      const int pitch = c.dstW + pad;
      std::vector<uint32_t> dst(static_cast<size_t>(pitch) * c.dstH, 7u);
      platform::ExpandStretch(dst.data(), pitch, c.dstW, c.dstH, c.first, c.end, src.data(),
                              srcPitch, srcW, srcH, lut.data());
      int wrong = 0;
      for (int y = 0; y < c.dstH; ++y) {
        for (int x = 0; x < pitch; ++x) {
          uint32_t want = 7u;
          if (x < c.dstW && y >= c.first && y < c.end) {
            int sx = static_cast<int>((2 * int64_t{x} + 1) * srcW / (2 * int64_t{c.dstW}));
            int sy = static_cast<int>((2 * int64_t{y} + 1) * srcH / (2 * int64_t{c.dstH}));
            want = lut[src[sy * srcPitch + sx]];
          }
          if (dst[static_cast<size_t>(y) * pitch + x] != want && wrong++ < 3) {
            ADD_FAILURE() << c.dstW << "x" << c.dstH << " pitch " << pitch << " at " << x << ","
                          << y;
          }
        }
      }
    }
  }
}

// Keyed copies: single keys and key ranges, including 0 and 255 at the ends, at sprite
// widths around the vector sizes. Pixels in the key range leave the destination alone.
TEST(Keyed, EveryKernelLeavesOutTheKeyRange) {
  struct Keys {
    uint8_t low, high;
  };
  const Keys keys[] = {{0, 0}, {255, 255}, {7, 7}, {0, 3}, {250, 255}, {100, 140}};
  const int widths[] = {1, 7, 8, 15, 16, 31, 32, 48, 63, 64, 65, 127, 128, 200};
  std::mt19937 rng(3);
  for (const platform::KeyedKernel& k : platform::KeyedKernels()) {
    for (Keys key : keys) {
      for (int w : widths) {
        const int h = 4, srcPitch = w + 16, dstPitch = w + 32;
        // About half the source in the key range.
        std::vector<uint8_t> src(static_cast<size_t>(srcPitch) * h);
        for (auto& b : src) {
          b = rng() % 2 ? static_cast<uint8_t>(key.low + rng() % (key.high - key.low + 1))
                        : static_cast<uint8_t>(rng());
        }
        auto dst = RandomBytes(rng, static_cast<size_t>(dstPitch) * h);
        auto want = dst;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            uint8_t v = src[y * srcPitch + x];
            if (v < key.low || v > key.high) want[y * dstPitch + x] = v;
          }
        }
        k.copy(dst.data(), dstPitch, src.data(), srcPitch, w, h, key.low, key.high);
        ASSERT_EQ(dst, want) << k.name << " width " << w << " keys " << int{key.low} << "-"
                             << int{key.high};
      }
    }
  }
}

}  // namespace

namespace {

// The zoom's nearest-pixel stretch against the centre rule computed directly, growing and
// shrinking by whole and odd factors, keyed and not, with pitches wider than the rows.
TEST(Stretch, EachPixelIsTheSourcePixelUnderItsCentre) {
  struct Case {
    int srcW, srcH, dstW, dstH;
  };
  const Case cases[] = {{64, 48, 128, 96}, {64, 48, 13, 7},   {7, 13, 64, 48}, {1, 1, 9, 5},
                        {9, 5, 1, 1},      {640, 1, 1919, 3}, {3, 200, 5, 599}};
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    for (bool keyed : {false, true}) {
      const int srcPitch = c.srcW + 3, dstPitch = c.dstW + 5;
      auto src = RandomBytes(rng, static_cast<size_t>(srcPitch) * c.srcH);
      std::vector<uint8_t> dst(static_cast<size_t>(dstPitch) * c.dstH, 250);
      platform::StretchRows(dst.data(), dstPitch, c.dstW, c.dstH, src.data(), srcPitch, c.srcW,
                            c.srcH, keyed, 10, 99);
      int wrong = 0;
      for (int y = 0; y < c.dstH; ++y) {
        for (int x = 0; x < dstPitch; ++x) {
          uint8_t want = 250;
          if (x < c.dstW) {
            int sx = static_cast<int>((2 * int64_t{x} + 1) * c.srcW / (2 * int64_t{c.dstW}));
            int sy = static_cast<int>((2 * int64_t{y} + 1) * c.srcH / (2 * int64_t{c.dstH}));
            uint8_t v = src[static_cast<size_t>(sy) * srcPitch + sx];
            if (!keyed || v < 10 || v > 99) want = v;
          }
          if (dst[static_cast<size_t>(y) * dstPitch + x] != want && wrong++ < 3) {
            ADD_FAILURE() << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH
                          << (keyed ? " keyed" : "") << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
