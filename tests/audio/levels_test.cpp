// The player's music and effects levels over the game's own mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio_test_util.h"
#include "platform/audio.h"
#include "platform/audio/mixer.h"

namespace {

class Levels : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDevice(&stream);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // The music's ring and an effect, each one constant sample, both looping.
    music = Constant(8000);
    effect = Constant(3000);
    MarkMusicBuffer(music);
    music->Play(0, 0, DSBPLAY_LOOPING);
    effect->Play(0, 0, DSBPLAY_LOOPING);
  }
  void TearDown() override {
    audio::SetLevels(65536, 65536);
    if (ds) ds->Release();
    SetDevice(nullptr);
  }
  IDirectSoundBuffer* Constant(int16_t value) {
    std::vector<uint8_t> bytes = Bytes16(std::vector<int16_t>(256, value));
    WAVEFORMATEX f = PcmFormat(1, 22050, 16);
    DSBUFFERDESC d = BufferDesc(&f, static_cast<DWORD>(bytes.size()));
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    EXPECT_TRUE(WriteBuffer(b, 0, bytes.data(), static_cast<DWORD>(bytes.size())));
    return b;
  }
  // The mix's level: every sample of a short render is the same.
  int Level() {
    std::vector<int16_t> out = stream.Render(64);
    for (int16_t s : out) EXPECT_EQ(s, out[0]);
    return out[0];
  }

  HandRenderedDevice stream;
  IDirectSound* ds = nullptr;
  IDirectSoundBuffer* music = nullptr;
  IDirectSoundBuffer* effect = nullptr;
};

TEST_F(Levels, TheMixFollowsEachLevel) {
  struct Case {
    int music, effects;
  };
  const Case cases[] = {{100, 100}, {50, 100}, {100, 50}, {0, 100}, {100, 0}, {30, 70}, {0, 0}};
  for (const Case& c : cases) {
    audio::SetLevels(audio::GainForPercent(c.music), audio::GainForPercent(c.effects));
    double want = 8000.0 * (c.music / 100.0) * (c.music / 100.0) +
                  3000.0 * (c.effects / 100.0) * (c.effects / 100.0);
    EXPECT_NEAR(Level(), want, 1.0) << c.music << " " << c.effects;
  }
}

TEST_F(Levels, TheGamesOwnVolumesStayUnderneath) {
  // A fade of the game's: -6 dB on the music is half of whatever the player's level gives.
  ASSERT_EQ(music->SetVolume(-602), DS_OK);
  audio::SetLevels(audio::GainForPercent(100), audio::GainForPercent(100));
  int full = Level();
  EXPECT_NEAR(full, 4000 + 3000, 2);
  audio::SetLevels(audio::GainForPercent(50), audio::GainForPercent(100));
  EXPECT_NEAR(Level(), 1000 + 3000, 2);
  LONG volume = 0;
  ASSERT_EQ(music->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, -602);  // the game reads back what it set
}

TEST_F(Levels, LoudLevelsStillSaturateAndFullLevelsChangeNothing) {
  IDirectSoundBuffer* loud = Constant(30000);
  loud->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(Level(), 32767);  // 41,000 clipped, as the game's mix always was
  audio::SetLevels(audio::GainForPercent(100), audio::GainForPercent(60));
  EXPECT_NEAR(Level(), 8000 + 33000 * 0.36, 1.0);  // the sum is levelled before it is clipped
}

}  // namespace
