// The sound system with its render calls on their own thread, as on the real device: the game
// thread streams the music ring and churns effects while the stream is rendered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_test_util.h"
#include "platform/audio.h"
#include "platform/device/headless.h"

namespace {

// Renders 256 frames about every millisecond on a thread of its own, under a mutex that the
// sound system takes through the device's audio lock, and keeps the first `capacity` frames from
// the first sound on. The silence before it is dropped: on a loaded machine the set-up can take
// long enough for it to fill the capture.
class ThreadedDevice : public HeadlessDevice {
 public:
  explicit ThreadedDevice(size_t capacity) : captured(2 * capacity) {}
  ~ThreadedDevice() override { CloseAudio(); }  // before the mutex goes, whatever failed

  bool OpenAudio(int /*wantedRate*/, AudioRenderFn fn, void* user, int* actualRate) override {
    render_ = fn;
    user_ = user;
    *actualRate = 22050;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  void CloseAudio() override {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
  }
  void LockAudio() override { mutex_.lock(); }
  void UnlockAudio() override { mutex_.unlock(); }

  size_t Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return capturedFrames;
  }

  std::vector<int16_t> captured;  // preallocated: the render side never allocates
  size_t capturedFrames = 0;      // under the mutex

 private:
  void Run() {
    int16_t block[2 * 256];
    while (!stop_.load()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        render_(user_, block, 256);
        size_t first = 0;
        while (capturedFrames == 0 && first < 256 && block[2 * first] == 0 &&
               block[2 * first + 1] == 0) {
          ++first;
        }
        const size_t room = captured.size() / 2 - capturedFrames;
        const size_t n = room < 256 - first ? room : 256 - first;
        std::copy(block + 2 * first, block + 2 * (first + n),
                  captured.begin() + 2 * capturedFrames);
        capturedFrames += n;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  AudioRenderFn render_ = nullptr;
  void* user_ = nullptr;
};

uint8_t StreamByte(uint64_t i) {
  // Never zero in the first frame, so the start of the music can be found in the capture.
  return static_cast<uint8_t>(((i * 2654435761u) >> 13) | (i < 4 ? 1 : 0));
}

TEST(ThreadedMixer, RingStreamsExactlyWhileEffectsChurn) {
  constexpr DWORD kRing = 600000, kChunk = 20000;
  constexpr size_t kFrames = kRing / 4 * 6 / 5;  // 1.2 laps of the ring
  ThreadedDevice stream(kFrames);
  SetDevice(&stream);
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);

  WAVEFORMATEX ringFormat = PcmFormat(2, 22050, 16);
  DSBUFFERDESC ringDesc = BufferDesc(&ringFormat, kRing);
  IDirectSoundBuffer* ring = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&ringDesc, &ring, nullptr), DS_OK);
  uint64_t written = 0;
  std::vector<uint8_t> chunk(kChunk);
  auto writeChunk = [&](DWORD k) {
    for (DWORD i = 0; i < kChunk; ++i) chunk[i] = StreamByte(written + i);
    written += kChunk;
    return WriteBuffer(ring, k * kChunk, chunk.data(), kChunk);
  };
  for (DWORD k = 0; k < 30; ++k) ASSERT_TRUE(writeChunk(k));

  // Effects of silence, so the music is all that is heard while they play.
  std::vector<IDirectSoundBuffer*> effects;
  for (int i = 0; i < 4; ++i) {
    WAVEFORMATEX f = PcmFormat(1 + i % 2, i % 2 ? 11025 : 22050, i < 2 ? 8 : 16);
    DSBUFFERDESC d = BufferDesc(&f, 4000);
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    effects.push_back(b);
  }
  IDirectSoundBuffer* voices[6] = {};

  ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD last = 29;
  bool ok = true;
  for (int k = 0; stream.Frames() < kFrames && ok; ++k) {
    DWORD p = 0;
    ASSERT_EQ(ring->GetCurrentPosition(&p, nullptr), DS_OK);
    for (DWORD c = last; c != p / kChunk;) {
      c = (c + 1) % 30;
      if (c != p / kChunk) {
        last = c;
        ok = writeChunk(c);
      }
    }

    IDirectSoundBuffer* e = effects[k % 4];
    DWORD status = 0;
    e->GetStatus(&status);
    if (!(status & DSBSTATUS_PLAYING)) {
      e->Play(0, 0, 0);
    } else {
      IDirectSoundBuffer*& v = voices[k % 6];
      if (v && v->GetStatus(&status) == DS_OK && !(status & DSBSTATUS_PLAYING)) {
        v->Release();
        v = nullptr;
      }
      if (!v && ds->DuplicateSoundBuffer(e, &v) == DS_OK) v->Play(0, 0, 0);
    }
    if (k % 7 == 0) e->SetVolume(-((k * 37) % 10000));
    if (k % 13 == 0) {
      e->Stop();
      e->SetCurrentPosition(0);
    }
    if (k % 50 == 0) {
      stream.LoseSoundBuffer(e);
      e->Restore();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_TRUE(ok);
  EXPECT_EQ(ds->Release(), 0u);  // stops the render thread
  SetDevice(nullptr);

  // The capture starts at the first sound: the ring's first byte, never zero.
  ASSERT_EQ(stream.capturedFrames, kFrames);
  const std::vector<int16_t> heard(stream.captured.begin(),
                                   stream.captured.begin() + 2 * stream.capturedFrames);
  const std::vector<uint8_t> bytes = Bytes16(heard);
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], StreamByte(i)) << "byte " << i;
  }
}

}  // namespace
