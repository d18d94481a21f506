// The sound buffers and the mixer on a stream rendered by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio_test_util.h"
#include "platform/audio.h"

namespace {

// Checks sound buffers and the mixer by playing known samples, rendering an exact number of output
// frames and comparing the result with values worked out by hand. The fixture joins a device whose
// stream moves when a test calls Render to a sound system created on it through Open. Make and
// Constant then build filled buffers, and the tests read samples, cursors and status back. Each
// test starts at 22,050 Hz; one that needs another rate must release ds before it calls Open
// again, because one sound system can exist at a time.
class SoundTest : public ::testing::Test {
 protected:
  void Open(int rate) {
    // The rate goes in first: the device reports it when DirectSoundCreate opens the audio stream,
    // so a later change would not reach the mixer.
    stream.rate = rate;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_NE(ds, nullptr);
  }
  void SetUp() override {
    SetDevice(&stream);
    Open(22050);
  }
  void TearDown() override {
    // The sound system is released while its device is still set, and takes the buffers a test
    // left behind with it. The null check covers a test whose Open failed after it had let the
    // first one go.
    if (ds) ds->Release();
    SetDevice(nullptr);
  }

  // A buffer of the given format holding bytes.
  IDirectSoundBuffer* Make(int channels, int bits, int rate, const std::vector<uint8_t>& bytes,
                           DWORD flags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME) {
    WAVEFORMATEX f = PcmFormat(channels, rate, bits);
    // The description points at the local format, so f has to live until CreateSoundBuffer
    // returns.
    DSBUFFERDESC d = BufferDesc(&f, static_cast<DWORD>(bytes.size()), flags);
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (b) {
      EXPECT_TRUE(WriteBuffer(b, 0, bytes.data(), static_cast<DWORD>(bytes.size())));
    }
    return b;
  }
  // A 16-bit mono buffer of one constant sample.
  IDirectSoundBuffer* Constant(int16_t value, int frames, int rate = 22050) {
    // A mono 16-bit frame is 2 bytes, so the play cursor of such a buffer moves 2 per source
    // frame: 100 frames at the stream's rate put it at 200.
    return Make(1, 16, rate, Bytes16(std::vector<int16_t>(frames, value)));
  }

  HandRenderedDevice stream;
  IDirectSound* ds = nullptr;
};

// ----- creation ------------------------------------------------------------------------------

TEST_F(SoundTest, CreateAcceptsOnlyPlayablePcm) {
  struct Case {
    const char* what;
    WORD tag, channels, bits, align;
    DWORD rate, bytes, flags, size;
    bool ok;
  };
  const DWORD kFlags = 0xE2;
  const DWORD kSize = sizeof(DSBUFFERDESC);
  // Each refused row breaks one rule and keeps the rest consistent, so a failure points at that
  // rule. The three-channel row, for example, has the block align of 6 that 3 x 16 bits call for.
  // The rate limits are tested on both sides: 4,000 and 96,000 pass, 3,999 and 96,001 do not.
  const Case cases[] = {
      {"16-bit stereo", 1, 2, 16, 4, 22050, 600000, kFlags, kSize, true},
      {"8-bit mono", 1, 1, 8, 1, 11025, 1, kFlags, kSize, true},
      {"lowest rate", 1, 1, 16, 2, 4000, 2, kFlags, kSize, true},
      {"highest rate", 1, 2, 8, 2, 96000, 2, kFlags, kSize, true},
      {"20-byte description", 1, 2, 16, 4, 22050, 400, kFlags, 20, true},
      {"rate too low", 1, 1, 16, 2, 3999, 100, kFlags, kSize, false},
      {"rate too high", 1, 1, 16, 2, 96001, 100, kFlags, kSize, false},
      {"not PCM", 2, 1, 16, 2, 22050, 100, kFlags, kSize, false},
      {"no channels", 1, 0, 16, 0, 22050, 100, kFlags, kSize, false},
      {"three channels", 1, 3, 16, 6, 22050, 120, kFlags, kSize, false},
      {"24 bits", 1, 1, 24, 3, 22050, 120, kFlags, kSize, false},
      {"block align too big", 1, 2, 16, 8, 22050, 120, kFlags, kSize, false},
      {"block align zero", 1, 1, 8, 0, 22050, 120, kFlags, kSize, false},
      {"zero size", 1, 1, 8, 1, 22050, 0, kFlags, kSize, false},
      {"smaller than a frame", 1, 2, 16, 4, 22050, 3, kFlags, kSize, false},
      {"absurd size", 1, 2, 16, 4, 22050, 0xFFFFFFF0u, kFlags, kSize, false},
      {"primary buffer", 1, 2, 16, 4, 22050, 400, DSBCAPS_PRIMARYBUFFER, kSize, false},
      {"bad description size", 1, 2, 16, 4, 22050, 400, kFlags, 16, false},
  };
  for (const Case& c : cases) {
    // The average byte rate stays zero in every row, so the accepted ones also show that creation
    // does not depend on it.
    WAVEFORMATEX f{};
    f.wFormatTag = c.tag;
    f.nChannels = c.channels;
    f.wBitsPerSample = c.bits;
    f.nBlockAlign = c.align;
    f.nSamplesPerSec = c.rate;
    DSBUFFERDESC d = BufferDesc(&f, c.bytes, c.flags);
    d.dwSize = c.size;
    // A pointer that is not null goes in, so the check below proves that a failed call clears it.
    IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
    const HRESULT hr = ds->CreateSoundBuffer(&d, &b, nullptr);
    if (c.ok) {
      EXPECT_EQ(hr, DS_OK) << c.what;
      ASSERT_NE(b, nullptr) << c.what;
      b->Release();
    } else {
      EXPECT_LT(hr, 0) << c.what;
      EXPECT_EQ(b, nullptr) << c.what;
    }
  }
  IDirectSoundBuffer* b = nullptr;
  // A missing format and a missing description must come back as errors, with the out pointer
  // still null.
  DSBUFFERDESC noFormat = BufferDesc(nullptr, 100);
  EXPECT_LT(ds->CreateSoundBuffer(&noFormat, &b, nullptr), 0);
  EXPECT_LT(ds->CreateSoundBuffer(nullptr, &b, nullptr), 0);
  EXPECT_EQ(b, nullptr);
}

TEST_F(SoundTest, FormatIsReadFromAShortFmtChunkWithoutItsTail) {
  // A 16-byte "fmt " chunk directly followed by the "data" id, as in a loaded WAV image.
  const uint8_t image[] = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0, 'd', 'a'};
  // The last field of WAVEFORMATEX, the 2-byte cbSize, falls on the letters 'd' and 'a' and so
  // reads as 24,932. For PCM that must not matter. The 40 bytes make ten frames, so the three
  // rendered below do not reach the end.
  DSBUFFERDESC d = BufferDesc(reinterpret_cast<WAVEFORMATEX*>(const_cast<uint8_t*>(image)), 40);
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  // 22,050 Hz stereo 16-bit: three output frames move the play cursor by three 4-byte frames.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  stream.Render(3);
  EXPECT_EQ(PlayCursor(b), 12u);
  b->Release();
}

// ----- conversion ----------------------------------------------------------------------------

TEST_F(SoundTest, SixteenBitStereoPassesThroughSampleExact) {
  std::vector<int16_t> samples(2 * 3000);
  uint32_t x = 12345;
  for (int16_t& s : samples) {
    // A fixed seed and wrapping unsigned arithmetic give the same noise on every run; its upper 16
    // bits become the sample.
    x = x * 1103515245u + 12345u;
    s = static_cast<int16_t>(x >> 16);
  }
  // Both ends of the 16-bit range are put in, where rounding or an early clamp would show.
  samples[0] = -32768;
  samples[1] = 32767;
  IDirectSoundBuffer* b = Make(2, 16, 22050, Bytes16(samples));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // The 100 extra frames must come out as zeros. Render fills its buffer with a nonzero pattern
  // beforehand, so frames the mixer failed to write would be caught too.
  std::vector<int16_t> out = stream.Render(3000 + 100);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin()));
  for (size_t i = samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_FALSE(IsPlaying(b));
  // A buffer that runs out goes back to 0, unlike one halted by Stop, which keeps its place.
  EXPECT_EQ(PlayCursor(b), 0u);
}

TEST_F(SoundTest, ConvertsEightBitMonoAndLowerRates) {
  // 8-bit mono at the output rate: unsigned bytes around 128, the same on both sides.
  IDirectSoundBuffer* b8 = Make(1, 8, 22050, {0, 64, 128, 192, 255});
  ASSERT_EQ(b8->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = stream.Render(6);
  // Each value is (byte - 128) x 256: 64 gives -16384 and 255 gives 32512, so 8-bit sound does not
  // quite reach 32767. The sixth frame lies past the end and is silent.
  const int16_t want[] = {-32768, -16384, 0, 16384, 32512, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out[2 * i], want[i]) << i;
    EXPECT_EQ(out[2 * i + 1], want[i]) << i;
  }
  b8->Release();

  // 11,025 Hz stereo on a 22,050 Hz stream: twice as long, with midpoints between frames.
  IDirectSoundBuffer* half = Make(2, 16, 11025, Bytes16({1000, -1000, 3000, -3000, 2000, 0}));
  ASSERT_EQ(half->Play(0, 0, 0), DS_OK);
  out = stream.Render(7);
  // Each output frame advances half a source frame: 1000, then (1000 + 3000) / 2 = 2000, then
  // 3000. The sixth falls half a frame past the last one, which has no successor in a one-shot, so
  // its value is held. The seventh is silence.
  const int16_t left[] = {1000, 2000, 3000, 2500, 2000, 2000, 0};
  const int16_t right[] = {-1000, -2000, -3000, -1500, 0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(out[2 * i], left[i]) << i;
    EXPECT_EQ(out[2 * i + 1], right[i]) << i;
  }
  EXPECT_FALSE(IsPlaying(half));
  half->Release();

  // Looping, the last frame leads into the first.
  IDirectSoundBuffer* loop = Make(1, 16, 11025, Bytes16({1000, 3000}));
  ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  out = stream.Render(6);
  // The fourth value is the midpoint between the last sample and the first, (3000 + 1000) / 2 =
  // 2000, where a one-shot would hold 3000.
  const int16_t looped[] = {1000, 2000, 3000, 2000, 1000, 2000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], looped[i]) << i;
}

TEST_F(SoundTest, PlayingTimeFollowsEachBuffersOwnRate) {
  struct Case {
    int channels, bits, rate, frames, outRate, outFrames;
  };
  // The expected length is frames x outRate / rate: 9,600 frames at 96,000 Hz last 800 frames on
  // an 8,000 Hz stream.
  const Case cases[] = {
      {1, 8, 11025, 1000, 44100, 4000},  {2, 16, 22050, 1000, 44100, 2000},
      {1, 16, 44100, 1000, 22050, 500},  {2, 8, 96000, 9600, 8000, 800},
      {1, 16, 22050, 1000, 22050, 1000},
  };
  for (const Case& c : cases) {
    // A new stream rate needs a new sound system, and the old one must be gone before another can
    // be created. This also disposes of the buffer from the previous round.
    ds->Release();
    ds = nullptr;
    Open(c.outRate);
    // The fill makes every sample nonzero in both formats (32512 for 8 bits, 0x4040 for 16), so
    // the first zero in the output marks the end of the sound.
    std::vector<uint8_t> bytes(static_cast<size_t>(c.frames) * c.channels * c.bits / 8,
                               c.bits == 8 ? 0xFF : 0x40);
    IDirectSoundBuffer* b = Make(c.channels, c.bits, c.rate, bytes);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = stream.Render(c.outFrames + 10);
    // Ten frames more than expected are rendered, so a sound that lasts too long is counted as
    // such and not cut off at the right length.
    int sounding = 0;
    while (sounding < c.outFrames + 10 && out[2 * sounding] != 0) ++sounding;
    EXPECT_EQ(sounding, c.outFrames) << c.rate << " Hz on " << c.outRate << " Hz";
    EXPECT_FALSE(IsPlaying(b));
  }
}

// ----- volume and summing --------------------------------------------------------------------

TEST_F(SoundTest, VolumeScalesByTenToTheVolumeOverTwoThousand) {
  IDirectSoundBuffer* b = Constant(20000, 100000);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (LONG v : {0, -1, -600, -2000, -3655, -6000, -9999, -10000}) {
    ASSERT_EQ(b->SetVolume(v), DS_OK);
    // No row sets a volume of 1, so a GetVolume that wrote nothing would fail the comparison.
    LONG got = 1;
    ASSERT_EQ(b->GetVolume(&got), DS_OK);
    EXPECT_EQ(got, v);
    const int16_t level = stream.Render(1)[0];
    if (v == 0) {
      EXPECT_EQ(level, 20000);
    }
    // The formula still gives 0.2 here, but the lowest volume has to be exact silence.
    if (v == -10000) {
      EXPECT_EQ(level, 0);
    }
    // At -2000 the factor is 10 to the -1, so 20000 becomes 2000. The tolerance of 1 leaves the
    // direction of rounding open.
    EXPECT_NEAR(level, 20000.0 * std::pow(10.0, v / 2000.0), 1.0) << v;
  }
  // Out of range: refused, the volume stays.
  ASSERT_EQ(b->SetVolume(-2000), DS_OK);
  EXPECT_LT(b->SetVolume(1), 0);
  EXPECT_LT(b->SetVolume(-10001), 0);
  LONG got = 0;
  b->GetVolume(&got);
  EXPECT_EQ(got, -2000);

  // Without the volume control there is no volume to set.
  IDirectSoundBuffer* plain = Make(1, 8, 22050, {128, 128}, DSBCAPS_STATIC);
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetVolume(&got), DSERR_CONTROLUNAVAIL);
}

TEST_F(SoundTest, VoicesSumWithSaturation) {
  IDirectSoundBuffer* a = Make(2, 16, 22050, Bytes16({30000, -30000, 1000, -1000}));
  IDirectSoundBuffer* b = Make(2, 16, 22050, Bytes16({30000, -30000, 2000, 500}));
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  std::vector<int16_t> out = stream.Render(2);
  // 30000 + 30000 is clamped to 32767; kept to 16 bits without the clamp, it would turn into
  // -5536, a loud crack. The second frame stays in range and sums exactly.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(out[2], 3000);
  EXPECT_EQ(out[3], -500);
}

// ----- positions -----------------------------------------------------------------------------

TEST_F(SoundTest, PlayCursorCountsConsumedWholeFrames) {
  ds->Release();
  ds = nullptr;
  Open(44100);
  // 4,000 frames of 16-bit stereo at 22,050 Hz: half a frame per output frame.
  IDirectSoundBuffer* b = Make(2, 16, 22050, std::vector<uint8_t>(16000, 0x10));
  // Both start at 1 so that the zeros below must have been written by the call.
  DWORD play = 1, write = 1;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);  // stopped: nothing is held ahead

  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  stream.Render(1000);
  // 1,000 output frames consume 500 source frames of 4 bytes each.
  EXPECT_EQ(PlayCursor(b), 2000u);
  stream.Render(3);  // 1.5 frames more: the cursor stays on a frame boundary
  EXPECT_EQ(PlayCursor(b), 2004u);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(write % 4, 0u);
  EXPECT_GT(write, play);

  // Round the loop: 8,000 output frames are exactly one lap.
  stream.Render(8000 - 1003 + 200);
  // 8,200 output frames so far are 4,100 source frames: one lap of 4,000 and 100 more, at 4 bytes
  // each.
  EXPECT_EQ(PlayCursor(b), 400u);
  EXPECT_TRUE(IsPlaying(b));
  // This is the last frame of the 16,000 bytes, so a write cursor ahead of it has to lie past the
  // wrap.
  ASSERT_EQ(b->SetCurrentPosition(15996), DS_OK);
  b->GetCurrentPosition(&play, &write);
  EXPECT_LT(write, play);  // the write cursor wraps with the ring

  // The same buffer played once runs out and stops at 0.
  b->Play(0, 0, 0);
  // Play without the loop flag turns the running loop into a one-shot from where it stands. One
  // source frame is left, which two output frames use up.
  stream.Render(2);
  EXPECT_FALSE(IsPlaying(b));
  EXPECT_EQ(PlayCursor(b), 0u);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
}

TEST_F(SoundTest, StopKeepsThePositionAndPlayResumesThere) {
  std::vector<int16_t> ramp(2 * 1000);
  // Every sample differs from the others, so a frame skipped or repeated around the stop would
  // break the comparison.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
  IDirectSoundBuffer* b = Make(2, 16, 22050, Bytes16(ramp));
  b->Play(0, 0, 0);
  std::vector<int16_t> first = stream.Render(300);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_FALSE(IsPlaying(b));
  EXPECT_EQ(PlayCursor(b), 1200u);
  std::vector<int16_t> gap = stream.Render(50);
  for (int16_t s : gap) ASSERT_EQ(s, 0);
  // The stream ran on for 50 frames, but a stopped buffer does not move with it.
  EXPECT_EQ(PlayCursor(b), 1200u);
  b->Play(0, 0, 0);
  // The 700 frames are just what the first 300 left over; joined, the two parts must be the whole
  // ramp.
  std::vector<int16_t> rest = stream.Render(700);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, ramp);

  // SetCurrentPosition rounds down to a frame and refuses the end.
  EXPECT_EQ(b->SetCurrentPosition(7), DS_OK);
  EXPECT_EQ(PlayCursor(b), 4u);
  // The buffer is 4,000 bytes long, so this offset is one past its last byte; 3996 is the last
  // frame that can be set.
  EXPECT_LT(b->SetCurrentPosition(4000), 0);
  EXPECT_EQ(b->SetCurrentPosition(3996), DS_OK);
}

// ----- Lock ----------------------------------------------------------------------------------

TEST_F(SoundTest, LockGivesTwoRegionsAtTheWrapAndNothingOutside) {
  IDirectSoundBuffer* b = Make(2, 16, 22050, std::vector<uint8_t>(1000, 0));
  struct Case {
    DWORD offset, bytes, flags;
    HRESULT hr;
    DWORD at1, n1, n2;
  };
  // From offset 800, 500 bytes are 200 up to the end and 300 from the start. Offsets need not fall
  // on a frame: 999 gives 1 byte and then 999. With DSBLOCK_ENTIREBUFFER the offset and size
  // passed in are ignored.
  const Case cases[] = {
      {0, 1000, 0, DS_OK, 0, 1000, 0},           {200, 300, 0, DS_OK, 200, 300, 0},
      {800, 200, 0, DS_OK, 800, 200, 0},         {800, 500, 0, DS_OK, 800, 200, 300},
      {999, 1000, 0, DS_OK, 999, 1, 999},        {5, 7, DSBLOCK_ENTIREBUFFER, DS_OK, 0, 1000, 0},
      {1000, 4, 0, DSERR_INVALIDPARAM, 0, 0, 0}, {0, 1001, 0, DSERR_INVALIDPARAM, 0, 0, 0},
      {10, 0, 0, DSERR_INVALIDPARAM, 0, 0, 0},
  };
  for (const Case& c : cases) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    // The counts start at 99, so a refused Lock must clear the first one and an unwrapped range
    // must set the second to 0.
    DWORD n1 = 99, n2 = 99;
    ASSERT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.hr) << c.offset;
    if (c.hr != DS_OK) {
      EXPECT_EQ(p1, nullptr);
      EXPECT_EQ(n1, 0u);
      continue;
    }
    void* base = nullptr;
    DWORD all = 0;
    // A second Lock, taken while the first is still held, gives the start of the buffer to measure
    // the regions from. Its range does not wrap, so the second region's pointers may be null.
    ASSERT_EQ(b->Lock(0, 1000, &base, &all, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(base), c.at1) << c.offset;
    EXPECT_EQ(n1, c.n1) << c.offset;
    EXPECT_EQ(n2, c.n2) << c.offset;
    // The second region begins at the start of the buffer, or is null when nothing wraps.
    EXPECT_EQ(p2, c.n2 ? base : nullptr) << c.offset;
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    b->Unlock(base, all, nullptr, 0);
  }
  // A wrapping range needs somewhere to put the second region.
  void* p1 = nullptr;
  DWORD n1 = 0;
  EXPECT_LT(b->Lock(900, 200, &p1, &n1, nullptr, nullptr, 0), 0);
  // Unlock only takes what lies inside the buffer.
  uint8_t elsewhere[4];
  EXPECT_LT(b->Unlock(elsewhere, 4, nullptr, 0), 0);
  ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  // The pointer is right but the length runs one byte past the end, so both have to be checked.
  EXPECT_LT(b->Unlock(p1, 1001, nullptr, 0), 0);
}

// ----- duplicates ----------------------------------------------------------------------------

TEST_F(SoundTest, DuplicatesShareDataButNotState) {
  IDirectSoundBuffer* original = Constant(1000, 400);
  original->SetVolume(-600);
  IDirectSoundBuffer* dup = nullptr;
  ASSERT_EQ(ds->DuplicateSoundBuffer(original, &dup), DS_OK);
  ASSERT_NE(dup, nullptr);
  LONG volume = 0;
  dup->GetVolume(&volume);
  // The duplicate starts with the original's volume; from then on each has its own.
  EXPECT_EQ(volume, -600);
  dup->SetVolume(0);
  original->GetVolume(&volume);
  EXPECT_EQ(volume, -600);

  // A write through the original shows in the duplicate.
  WriteBuffer(original, 0, Bytes16({7777}).data(), 2);
  original->Play(0, 0, DSBPLAY_LOOPING);
  stream.Render(100);
  EXPECT_TRUE(IsPlaying(original));
  EXPECT_FALSE(IsPlaying(dup));
  EXPECT_EQ(PlayCursor(dup), 0u);
  original->Stop();
  dup->Play(0, 0, 0);
  std::vector<int16_t> out = stream.Render(2);
  EXPECT_EQ(out[0], 7777);
  EXPECT_EQ(out[2], 1000);
  // The original stopped after 100 frames of 2 bytes, and playing the duplicate has not moved it.
  EXPECT_EQ(PlayCursor(original), 200u);

  // The duplicate keeps the data after the original is gone.
  EXPECT_EQ(original->Release(), 0u);
  EXPECT_EQ(stream.Render(1)[0], 1000);
  EXPECT_EQ(dup->Release(), 0u);
  // Releasing the duplicate while it plays takes it out of the mix at once.
  EXPECT_EQ(stream.Render(1)[0], 0);

  IDirectSoundBuffer* none = reinterpret_cast<IDirectSoundBuffer*>(1);
  EXPECT_LT(ds->DuplicateSoundBuffer(nullptr, &none), 0);
  EXPECT_EQ(none, nullptr);
}

// ----- loss ----------------------------------------------------------------------------------

TEST_F(SoundTest, LostBufferRefusesToPlayUntilRestored) {
  IDirectSoundBuffer* b = Constant(5000, 1000);
  IDirectSoundBuffer* other = Constant(100, 1000);
  b->Play(0, 0, DSBPLAY_LOOPING);
  other->Play(0, 0, DSBPLAY_LOOPING);
  stream.Render(10);

  stream.LoseSoundBuffer(b);
  DWORD status = 0;
  b->GetStatus(&status);
  // The whole status is compared, so the playing and looping bits must be gone along with the
  // loss.
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);  // stopped too
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->SetCurrentPosition(0), DSERR_BUFFERLOST);
  IDirectSoundBuffer* dup = nullptr;
  EXPECT_EQ(ds->DuplicateSoundBuffer(b, &dup), DSERR_BUFFERLOST);
  EXPECT_TRUE(IsPlaying(other));
  // The loss of one buffer leaves the others sounding: 100 is the other buffer alone, not 5100.
  EXPECT_EQ(stream.Render(1)[0], 100);

  ASSERT_EQ(b->Restore(), DS_OK);
  b->GetStatus(&status);
  // Restore makes the buffer usable again but does not resume it; the owner has to call Play.
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(stream.Render(1)[0], 100);  // contents gone: refilled by the owner, not here

  // Every buffer and duplicate at once.
  ASSERT_EQ(ds->DuplicateSoundBuffer(other, &dup), DS_OK);
  dup->Play(0, 0, 0);
  stream.LoseSoundBuffers();
  // The first buffer was restored and playing again, so this is its second loss.
  for (IDirectSoundBuffer* x : {b, other, dup}) {
    EXPECT_FALSE(IsPlaying(x));
    EXPECT_EQ(x->Play(0, 0, 0), DSERR_BUFFERLOST);
  }
  EXPECT_EQ(stream.Render(1)[0], 0);
}

// ----- focus ---------------------------------------------------------------------------------

TEST_F(SoundTest, InactiveApplicationIsMutedWhileBuffersAdvance) {
  IDirectSoundBuffer* b = Constant(3000, 1000);
  // This buffer asks for global focus and must stay audible; its value of 20 is small enough to
  // tell it from the other's 3000 in the sum.
  IDirectSoundBuffer* global = Make(1, 16, 22050, Bytes16(std::vector<int16_t>(1000, 20)),
                                    DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS);
  b->Play(0, 0, 0);
  global->Play(0, 0, 0);
  stream.SetActive(false);
  std::vector<int16_t> out = stream.Render(100);
  // The output is exactly 20, so the buffer without global focus adds nothing, though its cursor
  // moves on by 100 frames of 2 bytes.
  for (int16_t s : out) ASSERT_EQ(s, 20);
  EXPECT_EQ(PlayCursor(b), 200u);
  stream.SetActive(true);
  EXPECT_EQ(stream.Render(1)[0], 3020);
  // A muted one-shot still ends on time.
  stream.SetActive(false);
  // 100, 1 and 899 frames make the buffer's full 1,000, so it has to end in this very render,
  // muted or not.
  stream.Render(899);
  EXPECT_FALSE(IsPlaying(b));
  EXPECT_EQ(PlayCursor(b), 0u);
}

}  // namespace
