// The player's music level reaches the music's ring and nothing else of the game's sound.
#include "platform/audio/mixer.h"
#include "sound_fixture.h"

namespace {

class MusicLevel : public SoundTest {
 protected:
  void TearDown() override {
    audio::SetLevels(audio::GainForPercent(100), audio::GainForPercent(100));
    SoundTest::TearDown();
  }
  // The samples captured since the last call.
  std::vector<int16_t> Heard(uint32_t ms) {
    size_t from = dev_.CapturedAudio().size();
    dev_.Advance(ms);
    return std::vector<int16_t>(dev_.CapturedAudio().begin() + static_cast<long>(from),
                                dev_.CapturedAudio().end());
  }
};

TEST_F(MusicLevel, OnlyTheRingFollowsTheMusicLevel) {
  // A ring of one constant sample, and an effect of another, both looping.
  std::vector<uint8_t> ring(88200);
  for (size_t i = 0; i < ring.size(); i += 2) ring[i + 1] = 0x10;  // 4096
  std::vector<uint8_t> wav = SimpleWav(ring, 2, 22050, 16);
  RegisterResource("MUSIC", "WAVE", wav.data(), wav.size());
  std::vector<uint8_t> effect(44100);
  for (size_t i = 0; i < effect.size(); i += 2) effect[i + 1] = 0x04;  // 1024
  std::vector<uint8_t> effectWav = SimpleWav(effect, 1, 22050, 16);
  dev_.CaptureAudio(true);
  ASSERT_EQ(SoundInit(nullptr), 1);
  ASSERT_EQ(SoundLoadFile(File("effect.wav", effectWav), 1), 1);
  SoundPlay(0, 4);
  SoundPlay(1, 4);
  struct Case {
    int music, effects, heard;
  };
  for (const Case& c : {Case{100, 100, 4096 + 1024}, Case{0, 100, 1024}, Case{100, 0, 4096},
                        Case{50, 100, 1024 + 1024}}) {
    audio::SetLevels(audio::GainForPercent(c.music), audio::GainForPercent(c.effects));
    std::vector<int16_t> heard = Heard(40);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), c.heard) << c.music << " " << c.effects;
  }
}

}  // namespace
