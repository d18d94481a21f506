/*
 * Drives the effect player through its slots, voices and volumes on a device whose clock the tests
 * move by hand, so a sound keeps playing until a test advances it. A file is loaded into a
 * numbered slot; the first play uses the slot's own buffer, and overlapping plays take copies from
 * VoicePool. Slot 0 is the music ring, filled from a resource. Other tests cover damaged files,
 * missing audio and lost buffers, which a play restores and refills. EffectsTest starts with sound
 * running, while tests on SoundTest itself choose their own start.
 */
#include "platform/locations.h"
#include "sound_fixture.h"

namespace {

// One second of 8-bit mono sound: it keeps sounding while the test's clock stands still.
const std::vector<uint8_t> kLong = SimpleWav(Pattern(11025, 7));

// For tests that need working sound: the music resource is registered before SoundInit, which
// would otherwise warn in a box and leave slot 0 empty.
class EffectsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    RegisterMusic(4000);
    ASSERT_EQ(SoundInit(nullptr), 1);
    ASSERT_TRUE(Boxes().empty());
  }

  // A file the loader rejects still yields 1, so the result to look at is the returned pointer,
  // which is null then. The buffer stays the slot's.
  IDirectSoundBuffer* Load(int32_t id, const std::vector<uint8_t>& wav) {
    EXPECT_EQ(SoundLoadFile(File("fx" + std::to_string(id) + ".wav", wav), id), 1);
    return SoundSlots[id].Buffer;
  }
};

TEST_F(SoundTest, WithoutTheMusicResourceItWarnsAndEffectsStillWork) {
  ASSERT_EQ(SoundInit(nullptr), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Eek");
  EXPECT_EQ(Boxes()[0].caption, "Couldn't Setup MusicResource");
  EXPECT_EQ(SoundSlots[0].Buffer, nullptr);
  EXPECT_EQ(SoundLoadFile(File("a.wav", kLong), 1), 1);
  SoundPlay(1, 2);
  EXPECT_TRUE(Playing(SoundSlots[1].Buffer));
}

TEST_F(SoundTest, WithoutAudioEverythingIsSilentAndSucceeds) {
  dev_.SetAudioAvailable(false);
  RegisterMusic(4000);
  EXPECT_EQ(SoundInit(nullptr), 0);
  EXPECT_EQ(SoundDisabled, 1);
  EXPECT_EQ(LoadAllEffects(), 1);
  // Succeeds even for slot 0, which is refused with a box when there is audio.
  EXPECT_EQ(SoundLoadFile("whatever", 0), 1);
  SoundPlay(1, 2);
  SoundStopAll();
  SoundAdjustVolume(-85);
  // A playable file, so that MusicPlaying staying 0 is due to the missing audio and not to the
  // sound.
  MusicFiles[0] = File("t.wav", SimpleWav(Pattern(30000, 1), 2, 22050, 16));
  MusicStart(0);
  MusicService();
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EffectsTest, MissingEffectFilesLeaveSilentSlotsWithoutAMessage) {
  // LoadAllEffects opens its files by relative name, so the current folder decides what it finds;
  // the old one is restored before the checks.
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir_);  // an empty folder: none of the ten files is there
  int32_t result = LoadAllEffects();
  std::filesystem::current_path(old);
  EXPECT_EQ(result, 1);
  // Ten effects and slot 0. The source names are kept although nothing was loaded, and their
  // numbers do not follow the slots: slot 1 has data17.ruk, slot 10 data16.ruk.
  EXPECT_EQ(SoundSlotCount, 11);
  for (int32_t id = 1; id <= 10; ++id) EXPECT_EQ(SoundSlots[id].Buffer, nullptr) << id;
  EXPECT_STREQ(SoundSlots[1].Source, "data17.ruk");
  EXPECT_STREQ(SoundSlots[10].Source, "data16.ruk");
  SoundPlay(4, 2);
  EXPECT_TRUE(Boxes().empty());
}

// Three outcomes differ: a file that is no sound gives 1 and no box, one that cannot be read gives
// 1 and a box, and slot 0 gives 0 and a box.
TEST_F(EffectsTest, BadFilesAndTheReservedSlot) {
  EXPECT_EQ(SoundLoadFile(File("x.wav", {'n', 'o', 'p', 'e'}), 1), 1);
  EXPECT_EQ(SoundSlots[1].Buffer, nullptr);
  EXPECT_TRUE(Boxes().empty());

  const char* unreadable = File("y.wav", kLong);
  dev_.FailReadsOf("y.wav");
  EXPECT_EQ(SoundLoadFile(unreadable, 2), 1);
  EXPECT_EQ(SoundSlots[2].Buffer, nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Readfile failed");
  EXPECT_EQ(Boxes()[0].caption, "");

  EXPECT_EQ(SoundLoadFile(File("z.wav", kLong), 0), 0);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, "Tsk Tsk");
  EXPECT_EQ(Boxes()[1].caption, "SoundNumber #0 is reserved for Music");
}

// The real program reports failures: a damaged effect is named on stderr with what is wrong.
TEST_F(EffectsTest, ADamagedFileIsNamedOnStderrWhenFailuresAreReported) {
  std::vector<uint8_t> noFormat = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* said;  // nullptr: no line
  } cases[] = {
      {"good.wav", kLong, nullptr},
      {"text.wav", {'n', 'o', 'p', 'e'}, "not a RIFF WAVE sound"},
      {"bare.wav", noFormat, "its WAVE chunks are malformed"},
      {"unread.wav", kLong, "empty, or it could not be read"},
  };
  dev_.FailReadsOf("unread.wav");
  FileLocations report;
  report.report = true;
  SetFileLocations(report);
  int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const char* path = File(c.file, c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SoundLoadFile(path, id++), 1);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.said == nullptr) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind(std::string("vortane: ") + path + " is damaged: " + c.said, 0), 0u)
          << err;
    }
  }
  // The locations are global and would carry over to later tests; the loop uses EXPECT only, so
  // this reset is reached even after a mismatch.
  SetFileLocations(FileLocations{});
}

TEST_F(EffectsTest, AFileIsFoundWhateverTheCaseOfItsName) {
  File("LOUD.WAV", kLong);
  EXPECT_EQ(SoundLoadFile((dir_ + "/loud.wav").c_str(), 1), 1);
  SoundSlots[1].Source = "held";  // the temporary name is gone; nothing reads it again here
  EXPECT_NE(SoundSlots[1].Buffer, nullptr);
}

TEST_F(EffectsTest, ARefillAfterALossNeverWritesPastTheBuffer) {
  const char* name = File("grow.wav", SimpleWav(Pattern(1000, 1)));
  ASSERT_EQ(SoundLoadFile(name, 1), 1);
  // Rewritten between load and loss: the refill reads the file again, but the buffer still has its
  // 1000 bytes and takes the first 1000 of the 5000.
  File("grow.wav", SimpleWav(Pattern(5000, 2)));  // the file has grown since it was loaded
  dev_.LoseSoundBuffers();
  SoundPlay(1, 2);
  EXPECT_TRUE(Playing(SoundSlots[1].Buffer));
  EXPECT_EQ(Contents(SoundSlots[1].Buffer, 0, 1000), Cut(Pattern(5000, 2), 1000));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EffectsTest, ShutdownForgetsEveryBufferAndVoice) {
  Load(1, kLong);
  SoundPlay(1, 2);
  SoundPlay(1, 2);
  SoundShutdown();
  EXPECT_EQ(DirectSoundObject, nullptr);
  EXPECT_EQ(SoundSlots[1].Buffer, nullptr);
  EXPECT_EQ(VoicePool[0], nullptr);  // ended with the sound object
  SoundPlay(1, 2);
  SoundStopAll();
}

TEST_F(EffectsTest, AFileWhoseDataRunsPastItsEndGetsTheBytesThatAreThere) {
  std::vector<uint8_t> wav =
      RiffImage({{"fmt ", FmtBody(PcmFormat(1, 11025, 8))}, {"data", Pattern(400, 3), 1000}});
  IDirectSoundBuffer* b = Load(3, wav);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Contents(b, 0, 400), Pattern(400, 3));
  EXPECT_TRUE(Contents(b, 0, 401).empty());  // the buffer holds exactly 400 bytes
}

// The two declared lengths are treated differently. A data chunk that claims 1000 bytes but has
// 400 is cut to 400, whereas a RIFF length reaching past the file gets the file rejected. A RIFF
// length leaves out the first eight bytes of the file, so giving it the full file size is already
// too much.
TEST_F(EffectsTest, OnlyWhatTheRiffHeaderDeclaresIsTaken) {
  const std::vector<uint8_t> sound = Pattern(400, 3), junk = Pattern(5000, 9);
  auto then = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<uint8_t> fmt = FmtBody(PcmFormat(1, 11025, 8));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool loads;
  } cases[] = {
      {"bytes after the RIFF", then(SimpleWav(sound), junk), true},
      {"data declared past the RIFF, bytes after it",
       then(RiffImage({{"fmt ", fmt}, {"data", sound, 1000}}), junk), true},
      {"RIFF declared past the file",
       RiffImage({{"fmt ", fmt}, {"data", sound}}, SimpleWav(sound).size()), false},
      {"only a RIFF header", {'R', 'I', 'F', 'F', 4, 0, 0, 0}, false},
  };
  int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDirectSoundBuffer* b = Load(id++, c.file);
    if (!c.loads) {
      EXPECT_EQ(b, nullptr);
      continue;
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Contents(b, 0, 400), sound);
    EXPECT_TRUE(Contents(b, 0, 401).empty());
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(EffectsTest, OverlappingPlaysTakeTheLowestFreeVoiceAndDropWhenAllSound) {
  IDirectSoundBuffer* own = Load(1, kLong);
  SoundPlay(1, 2);
  EXPECT_TRUE(Playing(own));
  EXPECT_EQ(VoicePool[0], nullptr);  // a quiet effect plays on its own buffer
  for (int32_t i = 0; i < VoiceCount; ++i) {
    SoundPlay(1, 2);
    ASSERT_TRUE(Playing(VoicePool[i])) << i;
    if (i + 1 < VoiceCount) {
      EXPECT_EQ(VoicePool[i + 1], nullptr);
    }
  }
  IDirectSoundBuffer* before[VoiceCount];
  std::copy(std::begin(VoicePool), std::end(VoicePool), before);
  SoundPlay(1, 2);  // eleven copies sound already: dropped
  EXPECT_TRUE(std::equal(std::begin(VoicePool), std::end(VoicePool), before));

  VoicePool[3]->Stop();  // a finished entry is the next one taken
  SoundPlay(1, 2);
  EXPECT_TRUE(Playing(VoicePool[3]));
  for (int32_t i = 0; i < VoiceCount; ++i) {
    if (i != 3) {
      EXPECT_EQ(VoicePool[i], before[i]);
    }
  }
}

TEST_F(EffectsTest, AFinishedVoiceIsReleasedAndReusedForAnotherEffect) {
  Load(5, SimpleWav(Pattern(1000, 5), 1, 11025, 8));
  Load(7, SimpleWav(Pattern(4000, 7), 2, 22050, 16));
  SoundPlay(5, 2);
  SoundPlay(5, 2);
  ASSERT_NE(VoicePool[0], nullptr);
  // Effect 5 lasts 1000 / 11025 s, about 91 ms, so 500 ms is ample. The clock then stands still,
  // which keeps effect 7 playing on its own buffer and sends its second play to a voice.
  dev_.Advance(500);  // both copies of effect 5 have played out
  EXPECT_FALSE(Playing(VoicePool[0]));
  SoundPlay(7, 2);
  SoundPlay(7, 2);
  void* bytes = nullptr;
  DWORD size = 0;
  // Locking the entire buffer reports its size, which tells whose copy it is: 1000 bytes for
  // effect 5, 4000 for effect 7.
  ASSERT_EQ(VoicePool[0]->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  VoicePool[0]->Unlock(bytes, size, nullptr, 0);
  EXPECT_EQ(size, 4000u);  // now a copy of effect 7
  EXPECT_TRUE(Playing(VoicePool[0]));
  EXPECT_EQ(VoicePool[1], nullptr);
}

TEST_F(EffectsTest, OtherModes) {
  IDirectSoundBuffer* b = Load(1, kLong);
  // On a silent buffer mode 3 starts nothing, while mode 0 does. None of the modes tried here
  // takes a voice, as the last check shows.
  SoundPlay(1, 3);
  EXPECT_FALSE(Playing(b));
  SoundPlay(1, 0);
  EXPECT_TRUE(Playing(b));
  dev_.Advance(100);
  EXPECT_GT(Position(b), 0u);
  SoundPlay(1, 1);  // playing: restarted from the top
  EXPECT_EQ(Position(b), 0u);
  EXPECT_TRUE(Playing(b));
  SoundPlay(1, 4);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);
  EXPECT_EQ(VoicePool[0], nullptr);
}

TEST_F(EffectsTest, StopAllSilencesAndRewindsEveryBufferAndVoice) {
  IDirectSoundBuffer* fx = Load(1, kLong);
  SoundPlay(0, 4);
  SoundPlay(1, 2);
  SoundPlay(1, 2);
  // Moves the cursors off 0, so that the rewind can be seen; 100 ms is well within the one second
  // of the effect.
  dev_.Advance(100);
  IDirectSoundBuffer* voice = VoicePool[0];
  for (IDirectSoundBuffer* b : {SoundSlots[0].Buffer, fx, voice}) ASSERT_GT(Position(b), 0u);
  SoundStopAll();
  for (IDirectSoundBuffer* b : {SoundSlots[0].Buffer, fx, voice}) {
    EXPECT_FALSE(Playing(b));
    EXPECT_EQ(Position(b), 0u);
  }
  EXPECT_EQ(VoicePool[0], voice);  // the duplicates stay in their entries
}

TEST_F(EffectsTest, VolumesAreClampedToSilentAndFull) {
  IDirectSoundBuffer* a = Load(1, kLong);
  IDirectSoundBuffer* b = Load(2, kLong);
  SoundPlay(1, 2);
  SoundPlay(1, 2);
  IDirectSoundBuffer* voice = VoicePool[0];
  a->SetVolume(-3600);
  b->SetVolume(-9990);
  voice->SetVolume(-50);
  // Adds to each volume separately: -3600 becomes -3685 and -50 becomes -135, but -9990 would be
  // -10075 and stops at -10000, DirectSound's silence.
  SoundAdjustVolume(-85);
  LONG v = 0;
  a->GetVolume(&v);
  EXPECT_EQ(v, -3685);
  b->GetVolume(&v);
  EXPECT_EQ(v, -10000);
  voice->GetVolume(&v);
  EXPECT_EQ(v, -135);

  struct Case {
    int32_t set, want;
  };
  // Full volume is 0, so 200 is cut to 0. The same value must reach the ring, both effects and the
  // voice.
  for (Case c : {Case{200, 0}, Case{-20000, -10000}, Case{-1234, -1234}}) {
    SoundSetVolume(c.set);
    for (IDirectSoundBuffer* x : {SoundSlots[0].Buffer, a, b, voice}) {
      x->GetVolume(&v);
      EXPECT_EQ(v, c.want) << c.set;
    }
  }
}

TEST_F(EffectsTest, ALostBufferIsRestoredRefilledAndPlayed) {
  const std::vector<uint8_t> sound = Pattern(11025, 9);
  IDirectSoundBuffer* fx = Load(1, SimpleWav(sound));
  IDirectSoundBuffer* ring = SoundSlots[0].Buffer;
  SoundPlay(0, 4);
  dev_.Advance(50);
  dev_.LoseSoundBuffers();
  // Playing one effect brings back the ring too, though slot 0 was not asked for.
  SoundPlay(1, 2);
  EXPECT_TRUE(Playing(fx));
  EXPECT_EQ(Contents(fx, 0, 11025), sound);
  // The ring has its own sound back, rewound, and waits for the music to start it.
  EXPECT_EQ(SoundSlots[0].Buffer, ring);
  EXPECT_FALSE(Playing(ring));
  EXPECT_EQ(Position(ring), 0u);
  EXPECT_TRUE(Boxes().empty());

  // A ring that cannot be refilled from its resource is given up; the effects play on.
  ClearResources();
  dev_.LoseSoundBuffers();
  SoundPlay(1, 2);
  EXPECT_EQ(SoundSlots[0].Buffer, nullptr);
  EXPECT_TRUE(Playing(fx));
  SoundPlay(0, 4);  // silently nothing
}

// A buffer that is lost for good: every Play reports the loss.
class LostForGood : public IDirectSoundBuffer {
 public:
  int plays = 0;
  int restores = 0;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 0; }
  HRESULT Play(DWORD, DWORD, DWORD) override {
    ++plays;
    return DSERR_BUFFERLOST;
  }
  HRESULT Stop() override { return DS_OK; }
  // Reports neither playing nor lost, so the loss shows only in the answers of Play and Lock.
  HRESULT GetStatus(DWORD* s) override {
    *s = 0;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DS_OK; }
  HRESULT GetVolume(LONG*) override { return DSERR_GENERIC; }
  HRESULT SetVolume(LONG) override { return DSERR_GENERIC; }
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override {
    return DSERR_BUFFERLOST;
  }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }
  // Claims success each time, so a failed Restore cannot be what ends the retries.
  HRESULT Restore() override {
    ++restores;
    return DS_OK;
  }
};

TEST_F(SoundTest, APlayThatStaysLostIsTriedABoundedNumberOfTimes) {
  LostForGood lost;
  SoundSlotCount = 2;
  SoundSlots[1] = {&lost, Missing("gone.wav"), 0};
  SoundPlay(1, 0);
  // The first try and then SoundPlayRetries more; a restore follows every failed play, the last
  // one included.
  EXPECT_EQ(lost.plays, 1 + SoundPlayRetries);
  EXPECT_EQ(lost.restores, 1 + SoundPlayRetries);
  // The object ends with this test, so the slot must not keep pointing at it for later sound
  // calls.
  SoundSlots[1].Buffer = nullptr;
}

}  // namespace
