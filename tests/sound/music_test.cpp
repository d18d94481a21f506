/*
 * Checks how music streams from a play list of WAV files into a looping ring, by comparing the
 * ring's bytes with slices of the sounds written to disk. The main fixture starts the sound system
 * on a 600,000-byte ring and puts a short list in PlayList[1]; tests then point MusicFiles at
 * tracks and call MusicStart. Setting the play cursor by hand and calling MusicService stands in
 * for time passing. The sound globals are shared with the code under test, so tests both read and
 * set them.
 */
#include "platform/locations.h"
#include "sound_fixture.h"

namespace {

// A run of count bytes starting at byte from of a track's sound data, the WAV header not counted.
struct Piece {
  int32_t track;  // 0 A, 1 B
  size_t from, count;
};

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // 600,000 bytes make 30 chunks of 20,000. The resource has to be registered before SoundInit,
    // and after the base SetUp, which clears all resources.
    RegisterMusic(600000);
    ASSERT_EQ(SoundInit(nullptr), 1);
    // ResetSoundGlobals does not touch PlayList, so the real list is kept here and put back in
    // TearDown; otherwise the test list would leak into later tests.
    std::copy(std::begin(PlayList[1]), std::end(PlayList[1]), savedList_);
    // Track A, track B, then -1 as the end mark, after which the list starts over.
    const int32_t list[] = {0, 1, -1};
    std::copy(std::begin(list), std::end(list), PlayList[1]);
  }

  void TearDown() override {
    std::copy(std::begin(savedList_), std::end(savedList_), PlayList[1]);
    SoundTest::TearDown();
  }

  // A track whose sound is the given bytes, optionally followed by a chunk of trailer bytes.
  const char* Track(int32_t index, const std::vector<uint8_t>& sound, size_t trailer = 0) {
    std::vector<WavChunk> chunks = {{"fmt ", FmtBody(PcmFormat(2, 22050, 16))}, {"data", sound}};
    // The trailer counts the chunk's own 8-byte header, so 40 gives 32 body bytes. A trailer of 1
    // to 7 bytes cannot hold a chunk and adds nothing.
    if (trailer >= 8) chunks.push_back({"LIST", Pattern(trailer - 8, 99)});
    // Kept without header or trailer, so that Expected can cut its pieces from the sound alone.
    sounds_[index] = sound;
    MusicFiles[index] = File("track" + std::to_string(index) + ".wav", RiffImage(chunks));
    return MusicFiles[index];
  }

  std::vector<uint8_t> Expected(const std::vector<Piece>& pieces) const {
    std::vector<uint8_t> out;
    for (const Piece& p : pieces) {
      const std::vector<uint8_t>& s = sounds_[p.track];
      out.insert(out.end(), s.begin() + static_cast<long>(p.from),
                 s.begin() + static_cast<long>(p.from + p.count));
    }
    return out;
  }

  // Reads chunk k of the ring: chunk 29 is bytes 580,000 to 599,999.
  std::vector<uint8_t> Chunk(int32_t k) {
    return Contents(MusicRing(), static_cast<DWORD>(k * MusicChunkSize), MusicChunkSize);
  }

  int32_t savedList_[PlayListLength];
  std::vector<uint8_t> sounds_[MusicFileCount];
};

TEST_F(MusicTest, TheDefaultPlayList) {
  const int32_t want[] = {0, 0, 1, 1, 0, 0, 1, 1, 2, -1};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(PlayList[0][i], want[i]) << i;
}

// Track A is longer than the ring, so the start fills all 30 chunks from it and the list position
// stays at entry 0.
TEST_F(MusicTest, StartFillsTheWholeRingAndLoopsIt) {
  Track(0, Pattern(700000, 1));
  Track(1, Pattern(30000, 2));
  MusicStart(1);
  EXPECT_EQ(MusicPlaying, 1);
  EXPECT_EQ(MusicLastChunk, 29);  // the cursor is still in chunk 0: nothing more written
  EXPECT_EQ(MusicListPos, 0);
  for (int32_t k : {0, 1, 29}) {
    EXPECT_EQ(Chunk(k), Expected({{0, static_cast<size_t>(k) * 20000, 20000}})) << k;
  }
  DWORD status = 0;
  MusicRing()->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, ServiceWritesEveryChunkTheCursorHasLeftInRingOrder) {
  Track(0, Pattern(700000, 1));
  Track(1, Pattern(30000, 2));
  MusicStart(1);
  // Chunk 29 comes just before chunk 0 in ring order, so with the cursor still in chunk 0 there is
  // nothing to write.
  MusicService();
  EXPECT_EQ(MusicLastChunk, 29);

  // Pretends chunks 28 and 29 are still due; with the cursor in chunk 1, the pass must write 28,
  // 29 and 0 and stop there.
  MusicLastChunk = 27;
  MusicRing()->SetCurrentPosition(20000 + 400);  // the cursor in chunk 1
  MusicService();
  EXPECT_EQ(MusicLastChunk, 0);
  // The stream went on where the start left it, 600,000 bytes in: 28, then 29, then 0.
  EXPECT_EQ(Chunk(28), Expected({{0, 600000, 20000}}));
  EXPECT_EQ(Chunk(29), Expected({{0, 620000, 20000}}));
  EXPECT_EQ(Chunk(0), Expected({{0, 640000, 20000}}));
  EXPECT_EQ(Chunk(1), Expected({{0, 20000, 20000}}));  // the one being played is not touched
  EXPECT_EQ(MusicBusy, 0);
}

// Track A has firstLength sound bytes and trailer further file bytes; want is what the given ring
// chunk must then hold.
struct SpliceCase {
  const char* name;
  size_t firstLength, trailer;
  int32_t chunk;
  std::vector<Piece> want;
};

TEST_F(MusicTest, TheNextTrackContinuesTheChunkWhereTheLastEnded) {
  // At 25,000 bytes, chunk 1 has 5,000 left of A: 4,900 are kept, and B supplies 15,100 from its
  // byte 100, making 20,000. With 24,960 sound bytes and a 40-byte trailer, the 100 dropped are
  // the trailer and the last 60 sound bytes, so the result is the same. A 20-byte remainder is
  // kept whole, and B then starts at byte 0.
  const SpliceCase cases[] = {
      {"ends on a chunk boundary", 40000, 0, 2, {{1, 0, 20000}}},
      {"ends 20 bytes into a chunk", 40020, 0, 2, {{0, 40000, 20}, {1, 0, 19980}}},
      {"ends 5,000 bytes in: 100 dropped each side",
       25000,
       0,
       1,
       {{0, 20000, 4900}, {1, 100, 15100}}},
      {"bytes after the sound data are what is dropped",
       24960,
       40,
       1,
       {{0, 20000, 4900}, {1, 100, 15100}}},
  };
  for (const SpliceCase& c : cases) {
    Track(0, Pattern(c.firstLength, 1), c.trailer);
    Track(1, Pattern(700000, 2));
    MusicStart(1);
    ASSERT_EQ(MusicPlaying, 1) << c.name;
    EXPECT_EQ(MusicListPos, 1) << c.name;
    EXPECT_EQ(Chunk(c.chunk), Expected(c.want)) << c.name;
    // The next row writes the same file names again and needs a start from the top of the list.
    MusicClose();
  }
  EXPECT_TRUE(Boxes().empty());
}

// Both tracks end within the first three chunks. Chunk 1 takes 4,900 bytes of A and 15,100 of B
// from byte 100, which is why chunk 2 resumes B at 15,200.
TEST_F(MusicTest, AfterTheLastEntryTheListStartsOver) {
  Track(0, Pattern(25000, 1));
  Track(1, Pattern(25000, 2));
  MusicStart(1);
  // Chunk 2: the rest of B (from 15,200 to its end at 25,000, less 100), then A again from
  // its 101st byte.
  EXPECT_EQ(Chunk(2), Expected({{1, 15200, 9700}, {0, 100, 10300}}));
}

struct OpenCase {
  const char* name;
  std::vector<uint8_t> file;  // empty: no file at all
  bool failReads;
  const char* box;  // nullptr: none
  int32_t playing;
};

TEST_F(MusicTest, AFirstTrackThatCannotBeOpenedSwitchesTheMusicOff) {
  // The headers and the LIST chunk take 12 + 24 + 1,108 = 1,144 bytes, which puts the data chunk
  // past the first 1,000.
  std::vector<uint8_t> noDataInHeader = RiffImage({{"fmt ", FmtBody(PcmFormat(2, 22050, 16))},
                                                   {"LIST", Pattern(1100, 3)},
                                                   {"data", Pattern(30000, 1)}});
  std::vector<uint8_t> riffTooLarge = SimpleWav(Pattern(30000, 1), 2, 22050, 16);
  // Byte 4 is the low byte of the RIFF size, so the header now claims two bytes more than the file
  // has.
  riffTooLarge[4] += 2;
  // The header takes 44 bytes, hence the subtractions. The 20,999-byte row turns padding off,
  // because its odd body of 20,955 bytes would otherwise be padded to a 21,000-byte file.
  const OpenCase cases[] = {
      {"missing", {}, false, nullptr, 0},
      {"20,999 bytes",
       RiffImage({{"fmt ", FmtBody(PcmFormat(2, 22050, 16))},
                  {"data", Pattern(20999 - 44, 1), -1, false}}),
       false, "Music File under 21k", 0},
      {"21,000 bytes", SimpleWav(Pattern(21000 - 44, 1), 2, 22050, 16), false, nullptr, 1},
      {"no data in the first 1,000 bytes", noDataInHeader, false, nullptr, 0},
      {"RIFF size beyond the file", riffTooLarge, false, nullptr, 0},
      {"header unreadable", SimpleWav(Pattern(30000, 1), 2, 22050, 16), true,
       "Music FirstChunk Header Not Read", 0},
  };
  // The device and its boxes live on from row to row; a failing file stays failing, so that
  // row comes last.
  for (const OpenCase& c : cases) {
    // Clears MusicSuspended, which a failed row leaves at 1 and which would stop the next row's
    // start.
    TearDown();
    SetUp();
    // Boxes pile up on the shared device, so each row looks only at those added after this count.
    const size_t seen = Boxes().size();
    Track(1, Pattern(700000, 2));
    if (c.file.empty()) {
      MusicFiles[0] = Missing("track0.wav");
    } else {
      MusicFiles[0] = File("track0.wav", c.file);
    }
    if (c.failReads) dev_.FailReadsOf("track0.wav");
    MusicStart(1);
    EXPECT_EQ(MusicPlaying, c.playing) << c.name;
    EXPECT_EQ(MusicSuspended, 1 - c.playing) << c.name;
    if (c.box == nullptr) {
      EXPECT_EQ(Boxes().size(), seen) << c.name;
    } else {
      ASSERT_EQ(Boxes().size(), seen + 1) << c.name;
      EXPECT_EQ(Boxes()[seen].text, c.box) << c.name;
      EXPECT_EQ(Boxes()[seen].caption, "") << c.name;
    }
    if (c.playing == 0) {
      // Switched off for the rest of the run: a later start does nothing, even with a good
      // track in place.
      MusicFiles[0] = File("again.wav", SimpleWav(Pattern(700000, 1), 2, 22050, 16));
      MusicStart(1);
      EXPECT_EQ(MusicPlaying, 0) << c.name;
    }
  }
}

// The real program reports failures: a damaged track is named on stderr with what is wrong.
TEST_F(MusicTest, ADamagedTrackIsNamedOnStderrWhenFailuresAreReported) {
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* said;
  } cases[] = {
      {"short", SimpleWav(Pattern(20000, 1), 2, 22050, 16),
       "shorter than the 21000 bytes a music track takes"},
      {"no data in the first 1,000 bytes",
       RiffImage({{"fmt ", FmtBody(PcmFormat(2, 22050, 16))},
                  {"LIST", Pattern(1100, 3)},
                  {"data", Pattern(30000, 1)}}),
       "not a RIFF WAVE sound whose sound data starts in its first 1000 bytes"},
  };
  FileLocations report;
  report.report = true;
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    // Reporting is turned on only around the start and reset before the check, so the setting does
    // not carry over into other tests.
    SetFileLocations(report);
    Track(1, Pattern(700000, 2));
    MusicFiles[0] = File("track0.wav", c.file);
    testing::internal::CaptureStderr();
    MusicStart(1);
    std::string err = testing::internal::GetCapturedStderr();
    SetFileLocations(FileLocations{});
    EXPECT_EQ(err, std::string("vortane: ") + MusicFiles[0] + " is damaged: " + c.said + "\n")
        << c.name;
  }
}

// Track A ends inside chunk 1, so the missing track B is already needed while MusicStart fills the
// ring. Unlike a bad first track, this leaves MusicSuspended at 0, and a later start can succeed.
TEST_F(MusicTest, ANextTrackThatCannotBeOpenedLeavesTheRingSilentUntilTheNextStart) {
  Track(0, Pattern(25000, 1));
  MusicFiles[1] = Missing("track1.wav");
  MusicStart(1);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(MusicSuspended, 0);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, "No FirstChunk of new Sample");
  EXPECT_EQ(Boxes()[0].caption, "ERROR");
  EXPECT_EQ(Boxes()[1].text, "Couldn't load/write First Chunks");
  EXPECT_EQ(Boxes()[1].caption, "ERROR");
  EXPECT_FALSE(Playing(MusicRing()));

  Track(1, Pattern(700000, 2));  // the next level start finds it
  MusicStart(1);
  EXPECT_EQ(MusicPlaying, 1);
}

TEST_F(MusicTest, AReadFailureWhilePlayingClosesTheMusic) {
  Track(0, Pattern(700000, 1));
  Track(1, Pattern(30000, 2));
  MusicStart(1);
  ASSERT_EQ(MusicPlaying, 1);
  dev_.FailReadsOf("track0.wav");
  // The cursor in chunk 2 makes chunks 0 and 1 due, so the service has to read on from the track
  // whose reads now fail.
  MusicRing()->SetCurrentPosition(40000 + 400);
  MusicService();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, "Music NextChunk Data Not Read");
  EXPECT_EQ(Boxes()[1].text, "Couldn't load/write Next Chunk");
  EXPECT_EQ(Boxes()[1].caption, "ERROR");
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(MusicList, -1);
  EXPECT_EQ(MusicLastChunk, -1);
  EXPECT_EQ(MusicFileOpen, 0);
  EXPECT_FALSE(Playing(MusicRing()));
  EXPECT_EQ(MusicBusy, 0);
}

// Built on SoundTest because the ring must be larger than the one MusicTest sets up. The
// 900,000-byte track outlasts the 600,000 bytes the start writes, so no second track is needed.
TEST_F(SoundTest, ACursorBeyondThirtyChunksEndsThePassWithoutWriting) {
  RegisterMusic(700000);  // a ring larger than the stream's 30 chunks
  ASSERT_EQ(SoundInit(nullptr), 1);
  MusicFiles[0] = File("long.wav", SimpleWav(Pattern(900000, 1), 2, 22050, 16));
  MusicStart(0);
  ASSERT_EQ(MusicPlaying, 1);
  // 650,000 / 20,000 puts the cursor in chunk 32, a number that chunks counted 0 to 29 never
  // reach.
  MusicRing()->SetCurrentPosition(650000);
  MusicService();  // must return
  EXPECT_EQ(MusicLastChunk, 29);
  EXPECT_EQ(MusicBusy, 0);
  EXPECT_EQ(MusicPlaying, 1);
}

TEST_F(MusicTest, NothingHappensWhileSuspended) {
  Track(0, Pattern(700000, 1));
  MusicSuspended = 1;
  MusicStart(1);
  // Still the value from the reset: the start returned before choosing a list.
  EXPECT_EQ(MusicList, -1);
  EXPECT_FALSE(Playing(MusicRing()));
}

}  // namespace
