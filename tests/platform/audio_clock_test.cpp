/*
 * Runs the headless device's audio on its own clock and checks how many frames it renders,
 * captures and writes to a WAV file. PeekMessageA moves that clock by 1 ms and Sleep by its
 * argument; the open device then calls Ramp::Render for the elapsed time, and the frame numbers it
 * writes show a gap or a repeat. The last two tests cover a missing audio device and the focus
 * flag.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "fixture.h"
#include "test_files.h"

namespace {

// Counts frames and writes a ramp, so that the captured stream shows order and length.
struct Ramp {
  int64_t frames = 0;
  static void Render(void* user, int16_t* out, int n) {
    auto* r = static_cast<Ramp*>(user);
    for (int i = 0; i < n; ++i) {
      // The mask keeps the ramp in 0 to 32767, so it fits int16_t with either sign; frame 32768
      // starts again at 0.
      out[2 * i] = static_cast<int16_t>(r->frames & 0x7FFF);
      out[2 * i + 1] = static_cast<int16_t>(-(r->frames & 0x7FFF));
      ++r->frames;
    }
  }
};

using AudioClock = HeadlessTest;

TEST_F(AudioClock, RendersExactlyTheElapsedTime) {
  Ramp ramp;
  dev.SetAudioRate(22050);
  dev.CaptureAudio(true);
  int rate = 0;
  ASSERT_TRUE(CurrentDevice()->OpenAudio(44100, &Ramp::Render, &ramp, &rate));
  EXPECT_EQ(rate, 22050);
  // 1 ms steps are 22.05 frames: the fractions add up instead of being lost.
  MSG m;
  for (int i = 0; i < 1000; ++i) PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(ramp.frames, 22050);
  Sleep(3);
  EXPECT_EQ(ramp.frames, 22050 + 66);  // 66.15 frames, the rest carried
  // 17 ms are 374.85 frames; with the 0.15 carried from before that makes 375. Dropping the
  // fraction would end at 22490.
  Sleep(17);
  EXPECT_EQ(ramp.frames, 22491);  // 1.02 s exactly
  const std::vector<int16_t>& s = dev.CapturedAudio();
  ASSERT_EQ(s.size(), 2u * 22491);
  for (size_t i = 0; i < s.size() / 2; ++i) {
    ASSERT_EQ(s[2 * i], static_cast<int16_t>(i & 0x7FFF));
    ASSERT_EQ(s[2 * i + 1], static_cast<int16_t>(-static_cast<int>(i & 0x7FFF)));
  }
  // Once closed, nothing more is rendered.
  CurrentDevice()->CloseAudio();
  Sleep(100);
  EXPECT_EQ(ramp.frames, 22491);
}

TEST_F(AudioClock, WritesTheCaptureAsWav) {
  Ramp ramp;
  dev.SetAudioRate(44100);
  dev.CaptureAudio(true);
  ASSERT_TRUE(CurrentDevice()->OpenAudio(44100, &Ramp::Render, &ramp, nullptr));
  Sleep(10);
  testsupport::TempDir files;
  const std::string path = files.File("capture.wav");
  ASSERT_TRUE(dev.WriteWav(path.c_str()));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Larger than the 1808 bytes expected, so a file that is too long also fails the size check.
  std::vector<uint8_t> b(2000);
  size_t n = std::fread(b.data(), 1, b.size(), f);
  std::fclose(f);
  ASSERT_EQ(n, 44u + 441 * 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24; };
  EXPECT_EQ(u32(24), 44100);
  EXPECT_EQ(u32(40), 441 * 4);
  EXPECT_EQ(b[44 + 4] | b[45 + 4] << 8, 1);  // second frame's left sample
}

TEST_F(AudioClock, NoAudioDeviceIsReported) {
  dev.SetAudioAvailable(false);
  Ramp ramp;
  int rate = -1;
  EXPECT_FALSE(CurrentDevice()->OpenAudio(44100, &Ramp::Render, &ramp, &rate));
  Sleep(50);
  EXPECT_EQ(ramp.frames, 0);
}

TEST_F(AudioClock, FocusEventsReachTheMixerFlag) {
  dev.Focus(5, false);
  EXPECT_TRUE(PlatformAppActive());
  // Time passes and a message call runs before the flag is expected to change; right after Focus
  // it still reads active.
  Sleep(10);
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_FALSE(PlatformAppActive());
}

}  // namespace
