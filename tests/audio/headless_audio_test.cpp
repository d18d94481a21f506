// The sound system on the headless device: audio rendered as the simulated clock advances.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio_test_util.h"
#include "platform/audio.h"
#include "platform/device/headless.h"
#include "platform/window.h"

namespace {

class HeadlessAudio : public ::testing::Test {
 protected:
  void SetUp() override { SetDevice(&dev); }
  void TearDown() override {
    if (ds) ds->Release();
    SetDevice(nullptr);
  }
  void Create() {
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  }
  IDirectSoundBuffer* Buffer(int channels, int bits, int rate, DWORD bytes, uint8_t fill) {
    WAVEFORMATEX f = PcmFormat(channels, rate, bits);
    DSBUFFERDESC d = BufferDesc(&f, bytes);
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (b) {
      std::vector<uint8_t> bytesOf(bytes, fill);
      EXPECT_TRUE(WriteBuffer(b, 0, bytesOf.data(), bytes));
    }
    return b;
  }

  HeadlessDevice dev;
  IDirectSound* ds = nullptr;
};

TEST_F(HeadlessAudio, CreationNeedsAnAudioDeviceAndReleaseClosesIt) {
  dev.SetAudioAvailable(false);
  IDirectSound* none = reinterpret_cast<IDirectSound*>(1);
  EXPECT_LT(DirectSoundCreate(nullptr, &none, nullptr), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(dev.AudioOpen());

  dev.SetAudioAvailable(true);
  GUID someOtherDevice{1, 2, 3, {4}};  // only the default device exists
  EXPECT_LT(DirectSoundCreate(&someOtherDevice, &none, nullptr), 0);
  EXPECT_FALSE(dev.AudioOpen());
  Create();
  EXPECT_TRUE(dev.AudioOpen());
  EXPECT_EQ(DirectSoundCreate(nullptr, &none, nullptr), DSERR_ALLOCATED);
  EXPECT_EQ(none, nullptr);
  // Buffers left playing end with the sound system.
  Buffer(2, 16, 22050, 4000, 1)->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(ds->Release(), 0u);
  ds = nullptr;
  EXPECT_FALSE(dev.AudioOpen());
}

TEST_F(HeadlessAudio, PlayCursorFollowsSimulatedTime) {
  Create();  // 44,100 Hz
  // One second of 16-bit stereo at 22,050 Hz, looping; and a one-shot of a tenth of a second.
  IDirectSoundBuffer* loop = Buffer(2, 16, 22050, 88200, 0x11);
  IDirectSoundBuffer* once = Buffer(1, 8, 11025, 1102, 0x90);
  loop->Play(0, 0, DSBPLAY_LOOPING);
  once->Play(0, 0, 0);
  struct Step {
    uint32_t advanceMs;
    DWORD loopCursor, onceCursor;
    bool oncePlaying;
  };
  const Step steps[] = {
      {0, 0, 0, true},
      // Source frames consumed: 1,102.5 and 551.25.
      {50, 4408, 551, true},
      // 5,512.5; the one-shot ended at 100 ms and went back to 0.
      {200, 22048, 0, false},
      // A lap later, the same place.
      {1000, 22048, 0, false},
      // 71,662 whole output frames in 1,625 ms: 35,831 frames, 13,781 into the second lap.
      {375, 55124, 0, false},
  };
  for (const Step& s : steps) {
    dev.Advance(s.advanceMs);
    EXPECT_EQ(PlayCursor(loop), s.loopCursor) << "after +" << s.advanceMs << " ms";
    EXPECT_EQ(PlayCursor(once), s.onceCursor) << "after +" << s.advanceMs << " ms";
    EXPECT_EQ(IsPlaying(once), s.oncePlaying) << "after +" << s.advanceMs << " ms";
  }
}

TEST_F(HeadlessAudio, MusicRingRefilledBehindItsCursorIsHeardExactly) {
  dev.SetAudioRate(22050);
  dev.CaptureAudio(true);
  Create();
  constexpr DWORD kRing = 600000, kChunk = 20000;
  WAVEFORMATEX f = PcmFormat(2, 22050, 16);
  DSBUFFERDESC d = BufferDesc(&f, kRing, 0xE2);
  IDirectSoundBuffer* ring = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &ring, nullptr), DS_OK);

  auto streamByte = [](uint64_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 11); };
  uint64_t written = 0;
  std::vector<uint8_t> chunk(kChunk);
  auto writeChunk = [&](DWORD k) {
    for (DWORD i = 0; i < kChunk; ++i) chunk[i] = streamByte(written + i);
    written += kChunk;
    ASSERT_TRUE(WriteBuffer(ring, k * kChunk, chunk.data(), kChunk));
  };
  for (DWORD k = 0; k < 30; ++k) writeChunk(k);
  const size_t before = dev.CapturedAudio().size();
  ASSERT_EQ(ring->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  // Frames of 31 ms, the chunks the cursor has left refilled after each, for two laps.
  DWORD last = 29;
  while ((dev.CapturedAudio().size() - before) * 2 < 2 * kRing) {
    dev.Advance(31);
    const DWORD playing = PlayCursor(ring) / kChunk;
    for (DWORD c = last; c != playing;) {
      c = (c + 1) % 30;
      if (c != playing) {
        last = c;
        writeChunk(c);
      }
    }
  }
  const std::vector<int16_t> heard(dev.CapturedAudio().begin() + static_cast<ptrdiff_t>(before),
                                   dev.CapturedAudio().end());
  const std::vector<uint8_t> bytes = Bytes16(heard);
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], streamByte(i)) << "byte " << i;
  }
}

TEST_F(HeadlessAudio, InactiveApplicationIsSilentWhileTimeRunsOn) {
  dev.SetAudioRate(22050);
  dev.CaptureAudio(true);
  Create();
  IDirectSoundBuffer* b = Buffer(1, 16, 22050, 2 * 22050, 0x20);  // one second, 0x2020
  dev.Focus(100, false);
  dev.Focus(200, true);
  const size_t before = dev.CapturedAudio().size();
  b->Play(0, 0, 0);
  MSG msg;
  for (int i = 0; i < 30; ++i) {
    dev.Advance(10);
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // takes in the focus changes
  }
  // The buffer ran for the whole time, heard except while the focus was away.
  EXPECT_GT(PlayCursor(b), 2u * 22050 * 3 / 10 - 2 * 22050 / 50);
  const std::vector<int16_t>& out = dev.CapturedAudio();
  size_t loud = 0, silent = 0;
  for (size_t i = before; i < before + 2 * 22050 * 3 / 10 && i < out.size(); i += 2) {
    (out[i] == 0x2020 ? loud : silent) += 1;
    ASSERT_TRUE(out[i] == 0x2020 || out[i] == 0) << i;
  }
  EXPECT_NEAR(static_cast<double>(silent), 2205.0, 2205.0 / 20);  // about 100 ms
  EXPECT_NEAR(static_cast<double>(loud), 4410.0, 2205.0 / 20);
}

TEST_F(HeadlessAudio, LossScriptedOnTheClock) {
  Create();
  IDirectSoundBuffer* b = Buffer(2, 16, 44100, 4 * 44100, 0x01);
  b->Play(0, 0, DSBPLAY_LOOPING);
  dev.At(500, [this] { dev.LoseSoundBuffers(); });
  dev.Advance(600);
  EXPECT_FALSE(IsPlaying(b));
  EXPECT_EQ(PlayCursor(b), 4u * 22050);  // where it was when lost
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DS_OK);
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  dev.Advance(100);
  EXPECT_EQ(PlayCursor(b), 4u * (22050 + 4410));
}

}  // namespace
