#pragma once
// Builders for RIFF WAVE images and files, and a way to hold an image right against an
// unreadable page so that any read past its end crashes the test.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct WavChunk {
  std::string id;
  std::vector<uint8_t> body;
  int64_t sizeField = -1;  // the size written, when it should lie
  bool pad = true;         // pad an odd body to an even length
};

inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

inline void PutLe16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

// A PCM "fmt " body of 16 bytes.
inline std::vector<uint8_t> PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  PutLe16(f, 1);
  PutLe16(f, channels);
  PutLe32(f, rate);
  PutLe32(f, rate * align);
  PutLe16(f, align);
  PutLe16(f, bits);
  return f;
}

// riffSize -1: the true size of what follows the size field.
inline std::vector<uint8_t> RiffImage(const std::vector<WavChunk>& chunks, int64_t riffSize = -1,
                                      const char* form = "WAVE") {
  std::vector<uint8_t> body(form, form + 4);
  for (const WavChunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    PutLe32(body, static_cast<uint32_t>(c.sizeField >= 0 ? c.sizeField : c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.pad && (c.body.size() & 1)) body.push_back(0);
  }
  std::vector<uint8_t> image = {'R', 'I', 'F', 'F'};
  PutLe32(image, static_cast<uint32_t>(riffSize >= 0 ? riffSize : body.size()));
  image.insert(image.end(), body.begin(), body.end());
  return image;
}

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
  return RiffImage({{"fmt ", PcmFormat(channels, rate, bits)}, {"data", sound}});
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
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
