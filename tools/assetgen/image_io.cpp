/*
 * Turns drawn canvases into 256-colour images and writes BMP and PNG files. FitPalette picks the
 * colours first; a ColorMapper over that palette then serves MapSprite or MapOpaque, and the
 * resulting indices go with the same palette into EncodeDib or EncodeBmp, whose bytes WriteFile
 * saves. Indices mean nothing without the palette they were mapped to, so the two must stay
 * paired. The PNG writers take direct colour and need no palette.
 */
#include "image_io.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace art {

// Pixels that fall outside this image are dropped. Index 0 is copied like the rest, so the source
// replaces what was there instead of overlaying it.
void Indexed::Paste(const Indexed& src, int dx, int dy) {
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h) At(x + dx, y + dy) = src.At(x, y);
}

namespace {

struct Bin {
  double r = 0, g = 0, b = 0, weight = 0;
};

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// Perceptual weighting: the eye is least sensitive to blue.
inline int Distance(int r0, int g0, int b0, const Rgb8& c) {
  // Signed differences; the largest possible sum, 9 * 255 * 255 = 585225, fits an int easily.
  int dr = r0 - c.r, dg = g0 - c.g, db = b0 - c.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

Palette FitPalette(const std::vector<const Canvas*>& art, const Palette& fixed, int fixedCount) {
  // Histogram at 5 bits per channel; each bin keeps the mean of its colours.
  std::vector<Bin> hist(32768);
  for (const Canvas* c : art)
    for (int y = 0; y < c->H(); ++y)
      for (int x = 0; x < c->W(); ++x) {
        Color p = c->Get(x, y);
        // MapSprite turns these pixels into index 0, so their colours must not compete for
        // entries.
        if (p.a < 0.5f) continue;
        int r = ToByte(p.r), g = ToByte(p.g), b = ToByte(p.b);
        // The top five bits of each channel form a 15-bit index: (255, 128, 8) gives 31, 16, 1 and
        // so bin 32257.
        Bin& bin = hist[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
        bin.r += r;
        bin.g += g;
        bin.b += b;
        bin.weight += 1;
      }
  struct Sample {
    float r, g, b, w;
  };
  std::vector<Sample> samples;
  for (const Bin& bin : hist)
    if (bin.weight > 0)
      // Dampen large flat areas so that small details still get colours of their own.
      samples.push_back(
          {static_cast<float>(bin.r / bin.weight), static_cast<float>(bin.g / bin.weight),
           static_cast<float>(bin.b / bin.weight), static_cast<float>(std::pow(bin.weight, 0.55))});

  // With 21 fixed entries, 235 are left to fit.
  const int want = 256 - fixedCount;
  // Median cut: split the box with the largest weighted spread until there are enough.
  struct Box {
    std::vector<int> idx;
  };
  std::vector<Box> boxes(1);
  for (size_t i = 0; i < samples.size(); ++i) boxes[0].idx.push_back(static_cast<int>(i));
  // Scores a box by its longest channel range times the square root of its weight, and reports
  // that channel as the axis to cut. On a tie the earlier channel wins.
  auto spread = [&](const Box& bx, int& axis) {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    double w = 0;
    for (int i : bx.idx) {
      const Sample& s = samples[i];
      float v[3] = {s.r, s.g, s.b};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
      w += s.w;
    }
    float best = -1;
    axis = 0;
    for (int k = 0; k < 3; ++k)
      if (hi[k] - lo[k] > best) {
        best = hi[k] - lo[k];
        axis = k;
      }
    return best * std::sqrt(w);
  };
  while (static_cast<int>(boxes.size()) < want) {
    int bestBox = -1, bestAxis = 0;
    double bestScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].idx.size() < 2) continue;
      int axis;
      double s = spread(boxes[i], axis);
      if (s > bestScore) {
        bestScore = s;
        bestBox = static_cast<int>(i);
        bestAxis = axis;
      }
    }
    // No box can be split further, which happens when the art has fewer distinct bins than entries
    // wanted. The grey ramp fills the remainder.
    if (bestBox < 0) break;
    std::vector<int>& v = boxes[bestBox].idx;
    auto key = [&](int i) {
      const Sample& s = samples[i];
      return bestAxis == 0 ? s.r : bestAxis == 1 ? s.g : s.b;
    };
    std::stable_sort(v.begin(), v.end(), [&](int a, int b) { return key(a) < key(b); });
    double total = 0;
    for (int i : v) total += samples[i].w;
    double acc = 0;
    size_t cut = 1;
    // Cuts where the running weight reaches half: weights 1, 2, 1 give sums 1, 3 against 2, so cut
    // is 2. The loop stops short of the last sample so that both halves keep at least one.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      acc += samples[v[i]].w;
      if (acc >= total / 2) {
        cut = i + 1;
        break;
      }
    }
    Box other;
    other.idx.assign(v.begin() + static_cast<long>(cut), v.end());
    // v refers into boxes, so it must be shortened before the push_back, which may move the boxes
    // and leave v dangling.
    v.resize(cut);
    boxes.push_back(std::move(other));
  }
  std::vector<std::array<float, 3>> centre;
  for (const Box& bx : boxes) {
    double r = 0, g = 0, b = 0, w = 0;
    for (int i : bx.idx) {
      r += samples[i].r * samples[i].w;
      g += samples[i].g * samples[i].w;
      b += samples[i].b * samples[i].w;
      w += samples[i].w;
    }
    centre.push_back(
        {static_cast<float>(r / w), static_cast<float>(g / w), static_cast<float>(b / w)});
  }
  // Lloyd refinement.
  for (int iter = 0; iter < 6 && !centre.empty(); ++iter) {
    // Each pass assigns every sample to its nearest centre, then moves the centre to the weighted
    // mean of its samples. A centre that attracts none stays where it is.
    std::vector<std::array<double, 4>> acc(centre.size(), {0, 0, 0, 0});
    for (const Sample& s : samples) {
      size_t best = 0;
      float bd = 1e30f;
      for (size_t k = 0; k < centre.size(); ++k) {
        float dr = s.r - centre[k][0], dg = s.g - centre[k][1], db = s.b - centre[k][2];
        float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bd) {
          bd = d;
          best = k;
        }
      }
      acc[best][0] += s.r * s.w;
      acc[best][1] += s.g * s.w;
      acc[best][2] += s.b * s.w;
      acc[best][3] += s.w;
    }
    for (size_t k = 0; k < centre.size(); ++k)
      if (acc[k][3] > 0)
        centre[k] = {static_cast<float>(acc[k][0] / acc[k][3]),
                     static_cast<float>(acc[k][1] / acc[k][3]),
                     static_cast<float>(acc[k][2] / acc[k][3])};
  }
  Palette pal{};
  // Copied index for index and left out of the sort below, so pixels that use these entries look
  // the same under every palette built from the same fixed part.
  for (int i = 0; i < fixedCount; ++i) pal[i] = fixed[i];
  // Unused entries (art with few colours) become a grey ramp.
  for (int i = fixedCount; i < 256; ++i) {
    // Runs from 8 to 248: with want 235 the last step is 234 * 240 / 234 = 240. The max avoids a
    // division by zero when only one entry is wanted.
    uint8_t v = static_cast<uint8_t>(8 + (i - fixedCount) * 240 / std::max(1, want - 1));
    pal[i] = {v, v, v};
  }
  for (size_t k = 0; k < centre.size() && fixedCount + static_cast<int>(k) < 256; ++k) {
    Rgb8 c{static_cast<uint8_t>(std::lround(centre[k][0])),
           static_cast<uint8_t>(std::lround(centre[k][1])),
           static_cast<uint8_t>(std::lround(centre[k][2]))};
    if (c.r == 0 && c.g == 0 && c.b == 0) c = {2, 2, 3};  // black belongs to entry 0 alone
    pal[fixedCount + k] = c;
  }
  // Keep the fitted part in a stable, readable order (by brightness).
  std::stable_sort(pal.begin() + fixedCount, pal.end(), [](const Rgb8& a, const Rgb8& b) {
    return a.r * 3 + a.g * 4 + a.b * 2 < b.r * 3 + b.g * 4 + b.b * 2;
  });
  return pal;
}

// One slot per colour at 6 bits a channel, with -1 for not yet searched. The palette is held by
// reference, so it must outlive the mapper and stay unchanged once results are cached.
ColorMapper::ColorMapper(const Palette& pal, int lo, int hi)
    : pal_(pal), lo_(lo), hi_(hi), cache_(1 << 18, -1) {}

uint8_t ColorMapper::Nearest(float r, float g, float b) {
  int ir = ToByte(r), ig = ToByte(g), ib = ToByte(b);
  int key = (ir >> 2) << 12 | (ig >> 2) << 6 | (ib >> 2);
  int16_t& slot = cache_[key];
  if (slot >= 0) return static_cast<uint8_t>(slot);
  // Searches from the middle of the cell, so the cached answer does not depend on which colour
  // asked first: red 200 to 203 all search as 202.
  int cr = (ir & ~3) + 2, cg = (ig & ~3) + 2, cb = (ib & ~3) + 2;
  int best = lo_, bd = 1 << 30;
  for (int i = lo_; i <= hi_; ++i) {
    int d = Distance(cr, cg, cb, pal_[i]);
    // Strictly less, so the lowest index wins among equally near entries.
    if (d < bd) {
      bd = d;
      best = i;
    }
  }
  slot = static_cast<int16_t>(best);
  return static_cast<uint8_t>(best);
}

Indexed MapSprite(const Canvas& c, ColorMapper& m, Color edge) {
  Indexed out(c.W(), c.H());
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      Color p = c.Get(x, y);
      // Skipped pixels keep the 0 that Indexed starts with. Index 0 stays reserved for them only
      // if the mapper's range begins above 0.
      if (p.a < 0.5f) continue;
      Color q = Mix(edge, p, p.a);
      out.At(x, y) = m.Nearest(q.r, q.g, q.b);
    }
  return out;
}

Indexed MapOpaque(const Canvas& c, ColorMapper& m, float dither) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Indexed out(c.W(), c.H());
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) {
      Color p = c.Get(x, y);
      // The offsets run from -0.47 to about 0.47 and average almost zero, so dithering barely
      // shifts the overall brightness. With dither 0.06 a channel moves by at most about 0.028.
      float d = (kBayer[y & 3][x & 3] / 16.0f - 0.47f) * dither;
      // Multiplying by alpha composites the pixel over black. All three channels get the same
      // offset, and ToByte clamps any overshoot.
      out.At(x, y) = m.Nearest(p.r * p.a + d, p.g * p.a + d, p.b * p.a + d);
    }
  return out;
}

namespace {

// Low byte first, as BMP requires on any host: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeDib(const Indexed& img, const Palette& pal) {
  // Rows are padded to a multiple of four bytes: width 30 takes 32, width 640 needs no padding.
  const uint32_t stride = (static_cast<uint32_t>(img.w) + 3) & ~3u;
  std::vector<uint8_t> v;
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(img.w));
  // A positive height declares the rows bottom-up, which is why the pixel loop below starts at the
  // last row.
  Put32(v, static_cast<uint32_t>(img.h));
  Put16(v, 1);
  Put16(v, 8);
  Put32(v, 0);  // uncompressed
  Put32(v, stride * static_cast<uint32_t>(img.h));
  Put32(v, 2835);  // 72 dpi
  Put32(v, 2835);
  Put32(v, 256);
  Put32(v, 0);
  for (const Rgb8& c : pal) {
    // Colour table entries are stored blue, green, red and a zero byte.
    v.push_back(c.b);
    v.push_back(c.g);
    v.push_back(c.r);
    v.push_back(0);
  }
  for (int y = img.h - 1; y >= 0; --y) {
    for (int x = 0; x < img.w; ++x) v.push_back(img.At(x, y));
    for (uint32_t p = static_cast<uint32_t>(img.w); p < stride; ++p) v.push_back(0);
  }
  return v;
}

std::vector<uint8_t> EncodeBmp(const Indexed& img, const Palette& pal) {
  std::vector<uint8_t> dib = EncodeDib(img, pal);
  std::vector<uint8_t> v = {'B', 'M'};
  Put32(v, static_cast<uint32_t>(14 + dib.size()));
  Put32(v, 0);
  // The pixels start after the file header, the information header and 256 entries of four bytes,
  // at offset 1078.
  Put32(v, 14 + 40 + 1024);
  v.insert(v.end(), dib.begin(), dib.end());
  return v;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed even after a short write. Its result counts because
  // buffered data may fail only at the final flush.
  return std::fclose(f) == 0 && ok;
}

RgbImage::RgbImage(int width, int height, Rgb8 fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height * 3) {
  for (size_t i = 0; i < px.size(); i += 3) {
    px[i] = fill.r;
    px[i + 1] = fill.g;
    px[i + 2] = fill.b;
  }
}

bool WritePngPixels(const std::string& path, int width, int height, int channels,
                    const uint8_t* pixels, int level) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in any later call jumps back to this setjmp, which then returns nonzero, so
  // this branch cleans up after both setup and writing failures. The pointers are tested first
  // because png_jmpbuf needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  if (level >= 0) png_set_compression_level(png, level);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * stride));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool WritePng(const std::string& path, const RgbImage& img) {
  return WritePngPixels(path, img.w, img.h, 3, img.px.data(), 3);  // previews: speed over size
}

}  // namespace art
