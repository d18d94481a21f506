// The palette fade to black and the restore from the saved copy.

#include "video/fade.h"

#include "platform/resources.h"
#include "sound/effects.h"
#include "video/bitmap_load.h"
#include "video_fixture.h"
#include "wav_builder.h"

namespace {

using vtest::MakePicture;
using vtest::Picture;
using vtest::VideoTest;

class FadeTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // The test colours, with red 200 in entry 200 and red 1 and 2 in entries 1 and 2, and a
    // flags byte that the fade must keep.
    picture = MakePicture(4, 4);
    std::vector<uint8_t> file = vtest::Bmp(picture).File();
    for (size_t i = 0; i < 256; ++i) file[54 + 4 * i + 3] = 1;  // reserved byte
    const char* name = PathFor("game.bmp");
    vtest::WriteFile(name, file);
    ASSERT_EQ(SetDisplayPalette(name), 1);
    dev.OnPresent([this](const uint8_t*, const PALETTEENTRY* palette) {
      steps.emplace_back(palette, palette + 256);
    });
  }
  Picture picture;
  std::vector<std::vector<PALETTEENTRY>> steps;  // the colours on screen after each change
};

TEST_F(FadeTest, EightySixStepsOfThreeEndInBlack) {
  FadeOut();
  ASSERT_EQ(steps.size(), 86u);
  EXPECT_EQ(steps[0][1].peRed, 0);  // 1 and 2 go at the first step
  EXPECT_EQ(steps[0][2].peRed, 0);
  EXPECT_EQ(steps[0][200].peRed, 197);
  EXPECT_EQ(steps[65][200].peRed, 2);  // after 66 steps
  EXPECT_EQ(steps[66][200].peRed, 0);  // after the 67th
  PALETTEENTRY now[256];
  DisplayState.Palette->GetEntries(0, 0, 256, now);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(now[i].peRed | now[i].peGreen | now[i].peBlue, 0) << i;
    EXPECT_EQ(now[i].peFlags, 1) << i;
  }
  // The saved copy is untouched, and the restore brings exactly it back.
  EXPECT_EQ(DisplayState.SavedPalette[200].peRed, 200);
  RestorePalette();
  ASSERT_EQ(steps.size(), 87u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(steps.back()[i].peRed, picture.colours[i].peRed) << i;
    EXPECT_EQ(steps.back()[i].peGreen, picture.colours[i].peGreen) << i;
    EXPECT_EQ(steps.back()[i].peBlue, picture.colours[i].peBlue) << i;
  }
}

TEST_F(FadeTest, FadingABlackPaletteKeepsItBlack) {
  FadeOut();
  steps.clear();
  FadeOut();
  ASSERT_EQ(steps.size(), 86u);
  for (const PALETTEENTRY& e : steps.back()) EXPECT_EQ(e.peRed | e.peGreen | e.peBlue, 0);
}

// A short RIFF WAVE image: 16-bit stereo at 22,050 Hz, `bytes` bytes of a quiet pattern.
std::vector<uint8_t> WaveImage(uint32_t bytes) {
  std::vector<uint8_t> sound(bytes);
  for (uint32_t i = 0; i < bytes; ++i) sound[i] = static_cast<uint8_t>(i % 7);
  return testsupport::PcmWave(testsupport::PcmFormat(2, 22050, 16), sound);
}

bool Playing(IDirectSoundBuffer* buffer) {
  DWORD status = 0;
  return buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING) != 0;
}

LONG Volume(IDirectSoundBuffer* buffer) {
  LONG volume = 1;
  EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
  return volume;
}

// The same fade with sound running: the sound objects must be gone before the device is.
class FadeSoundTest : public FadeTest {
 protected:
  void SetUp() override {
    FadeTest::SetUp();
    const std::vector<uint8_t> music = WaveImage(4000);
    const std::vector<uint8_t> effect = WaveImage(40000);
    RegisterResource("MUSIC", "WAVE", music.data(), music.size());
    RegisterResource("FADEEFFECT", "WAVE", effect.data(), effect.size());
    ASSERT_EQ(SoundInit(DisplayState.Window), 1);
    ASSERT_EQ(SoundLoadResource("FADEEFFECT", 1), 1);
  }
  void TearDown() override {
    SoundShutdown();
    SoundDisabled = 0;
    ClearResources();
    FadeTest::TearDown();
  }
};

TEST_F(FadeSoundTest, TheSoundFadesWithTheColoursThenStopsAndComesBackAtFullVolume) {
  IDirectSoundBuffer* effect = SoundSlots[1].Buffer;
  ASSERT_NE(effect, nullptr);
  SoundPlay(1, 4);  // looping, so only the fade can end it
  SoundPlay(1, 2);  // and a voice of its own
  ASSERT_TRUE(Playing(effect));
  std::vector<IDirectSoundBuffer*> voices;
  for (IDirectSoundBuffer* voice : VoicePool) {
    if (voice != nullptr && Playing(voice)) voices.push_back(voice);
  }
  ASSERT_FALSE(voices.empty());
  std::vector<LONG> volumes;  // the effect's volume as each darker palette goes on screen
  dev.OnPresent([&](const uint8_t*, const PALETTEENTRY*) { volumes.push_back(Volume(effect)); });
  FadeOut();
  // Step k writes the palette, then turns every sound down by k more: 0, 1, 2, ... 85.
  ASSERT_EQ(volumes.size(), 86u);
  for (int32_t k : {0, 1, 2, 3, 50, 85}) EXPECT_EQ(volumes[k], -k * (k - 1) / 2) << k;
  EXPECT_FALSE(Playing(effect));
  for (IDirectSoundBuffer* voice : voices) {
    EXPECT_FALSE(Playing(voice));
    EXPECT_EQ(Volume(voice), 0);
  }
  EXPECT_EQ(Volume(effect), 0);
  EXPECT_EQ(Volume(SoundSlots[0].Buffer), 0);
}

}  // namespace
