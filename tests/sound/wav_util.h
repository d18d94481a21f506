#pragma once
// Sound images for the tests, from the test-support builder, and a way to hold an image right
// against an unreadable page so that any read past its end crashes the test.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_files.h"
#include "wav_builder.h"

using testsupport::FmtBody;
using testsupport::PcmFormat;
using testsupport::RiffImage;
using testsupport::WavChunk;
using testsupport::WriteBytes;

inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u ^ (seed * 40503u + 0x9E37u);
    v[i] = static_cast<uint8_t>(x >> 24 ^ x >> 8);
  }
  return v;
}

inline std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

inline std::vector<uint8_t> SimpleWav(const std::vector<uint8_t>& sound, uint16_t channels = 1,
                                      uint32_t rate = 11025, uint16_t bits = 8) {
  return testsupport::PcmWave(PcmFormat(channels, rate, bits), sound);
}

// The image's last byte is the last readable byte of the mapping.
class GuardedImage {
 public:
  explicit GuardedImage(const std::vector<uint8_t>& bytes) : size_(bytes.size()) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t room = (size_ + page - 1) / page * page;
    length_ = room + page;
    void* m = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = static_cast<uint8_t*>(m);
    mprotect(base_ + room, page, PROT_NONE);
    data_ = base_ + room - size_;
    if (size_ > 0) std::memcpy(data_, bytes.data(), size_);
  }
  ~GuardedImage() { munmap(base_, length_); }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;
  const uint8_t* data() const { return data_; }
  int32_t size() const { return static_cast<int32_t>(size_); }

 private:
  size_t size_;
  size_t length_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};
