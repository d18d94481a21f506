/*
 * Gives the asset tests their raw view of the data files: whole files as bytes, little-endian
 * fields, and the colour table, pixel indices and sound samples picked out of them by offset. It
 * also installs a headless device for the test run, which the picture loader needs.
 */
#include "asset_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/device/headless.h"

namespace {

// The picture loader reads through the platform, which needs a device.
class HeadlessPlatform : public testing::Environment {
 public:
  void SetUp() override { SetDevice(&dev_); }
  void TearDown() override { SetDevice(nullptr); }

 private:
  HeadlessDevice dev_;
};

// Runs during static initialisation, so the environment is registered before the tests start;
// GoogleTest owns and deletes it.
[[maybe_unused]] testing::Environment* const platform =
    testing::AddGlobalTestEnvironment(new HeadlessPlatform);

}  // namespace

std::string GamePath(const std::string& name) {
  return std::string(VORTANE_GAME_DIR) + "/" + name;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A field that runs past the end reads as 0.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  // The top byte is widened first, because shifting it by 24 as an int could reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

ColorTable BmpColorTable(const std::vector<uint8_t>& file) {
  ColorTable t{};
  for (size_t i = 0; i < 256 && 54 + 4 * i + 3 <= file.size(); ++i)
    t[i] = {file[54 + 4 * i + 2], file[54 + 4 * i + 1], file[54 + 4 * i]};
  return t;
}

std::vector<uint8_t> BmpIndices(const std::vector<uint8_t>& file, int& width, int& height) {
  width = static_cast<int>(Le32(file, 18));
  height = static_cast<int>(Le32(file, 22));
  const uint32_t offset = Le32(file, 10);
  // Rows are padded to a multiple of 4 bytes: a width of 630 gives a stride of 632.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  std::vector<uint8_t> px(static_cast<size_t>(width) * height);
  if (offset + stride * height > file.size()) return {};
  // The file stores the bottom row first, so row 0 of the result comes from the last stored row.
  for (int y = 0; y < height; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * width], &file[offset + stride * (height - 1 - y)],
                width);
  return px;
}

Wave ParseWave(const uint8_t* bytes, size_t size) {
  Wave w;
  std::vector<uint8_t> b(bytes, bytes + size);
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return w;
  // The RIFF length does not count its own 8-byte header, and a length beyond the file is cut to
  // the file's size.
  const size_t end = std::min<size_t>(size, 8 + static_cast<size_t>(Le32(b, 4)));
  bool fmt = false, data = false;
  for (size_t at = 12; at + 8 <= end;) {
    const uint32_t len = Le32(b, at + 4);
    if (std::memcmp(bytes + at, "fmt ", 4) == 0 && len >= 16) {
      w.format = Le16(b, at + 8);
      w.channels = Le16(b, at + 10);
      w.rate = Le32(b, at + 12);
      w.bits = Le16(b, at + 22);
      fmt = true;
    } else if (std::memcmp(bytes + at, "data", 4) == 0) {
      w.dataOffset = at + 8;
      w.dataSize = len;
      data = w.dataOffset + len <= size;
    }
    // Chunks are padded to an even length: a 5-byte chunk advances by 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  w.ok = fmt && data;
  if (w.ok && w.bits == 16) {
    w.samples.resize(w.dataSize / 2);
    std::memcpy(w.samples.data(), bytes + w.dataOffset, w.samples.size() * 2);
  }
  return w;
}
