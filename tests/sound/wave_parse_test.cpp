/*
 * Checks that WaveParse finds the format and the sound in a WAV image and never reads past the
 * bytes it was given. Images are built chunk by chunk with RiffImage, some with wrong sizes, and
 * placed in a GuardedImage, where a read beyond the last byte crashes the test. The first test
 * runs a table of whole files, the second a short format chunk, and the third the opening bytes of
 * a longer file with some outputs not asked for.
 */
#include <gtest/gtest.h>

#include "sound/effects.h"
#include "wav_util.h"

namespace {

const std::vector<uint8_t> kFmt = FmtBody(PcmFormat(2, 22050, 16));
const std::vector<uint8_t> kSound = Pattern(100, 1);

// Cut, with a RIFF size that tells the truth about what is left.
std::vector<uint8_t> Truncated(const std::vector<uint8_t>& v, size_t n) {
  // The RIFF size leaves out the first 8 bytes, so n must be at least 8. With the size corrected,
  // the image cannot be refused merely for claiming too much, and the parser has to notice the cut
  // chunk itself.
  std::vector<uint8_t> t = Cut(v, n);
  uint32_t riff = static_cast<uint32_t>(n - 8);
  std::memcpy(t.data() + 4, &riff, 4);
  return t;
}

// The wanted offset and size are compared only in rows where wantOk is 1.
struct ParseCase {
  const char* name;
  std::vector<uint8_t> image;
  int32_t wantOk;
  int32_t wantOffset;  // of the sound data in the image
  int32_t wantSize;
};

TEST(WaveParse, FindsFormatAndDataOnlyInsideTheImage) {
  const std::vector<uint8_t> good = RiffImage({{"fmt ", kFmt}, {"data", kSound}});
  // Offsets add up from the 12-byte RIFF header and 8 bytes for each chunk header. Plain: 12 + 8 +
  // 16 + 8 = 44. With the 5-byte LIST and its pad byte in front: 12 + 8 + 6 + 24 + 8 = 58. Without
  // that pad byte, fmt starts at 25 while the parser looks at 26. A RIFF size of 4 + 24 ends the
  // file at byte 36, exactly where the data header begins.
  const ParseCase cases[] = {
      {"plain", good, 1, 44, 100},
      {"other chunk first, odd size padded",
       RiffImage({{"LIST", Pattern(5, 2)}, {"fmt ", kFmt}, {"data", kSound}}), 1, 58, 100},
      {"data before fmt", RiffImage({{"data", kSound}, {"fmt ", kFmt}}), 1, 20, 100},
      {"odd chunk without its pad byte",
       RiffImage({{"LIST", Pattern(5, 2), -1, false}, {"fmt ", kFmt}, {"data", kSound}}), 0, 0, 0},
      {"not RIFF",
       [&] {
         auto v = good;
         v[3] = 'X';
         return v;
       }(),
       0, 0, 0},
      {"not WAVE", RiffImage({{"fmt ", kFmt}, {"data", kSound}}, -1, "AVI "), 0, 0, 0},
      {"fmt of 12 bytes", RiffImage({{"fmt ", Cut(kFmt, 12)}, {"data", kSound}}), 0, 0, 0},
      {"fmt of 14 bytes", RiffImage({{"fmt ", Cut(kFmt, 14)}, {"data", kSound}}), 1, 42, 100},
      {"no data", RiffImage({{"fmt ", kFmt}}), 0, 0, 0},
      {"RIFF size larger than the file",
       RiffImage({{"fmt ", kFmt}, {"data", kSound}}, static_cast<int64_t>(good.size() - 7)), 0, 0,
       0},
      {"RIFF size ends before data", RiffImage({{"fmt ", kFmt}, {"data", kSound}}, 4 + 24), 0, 0,
       0},
      {"chunk runs past the end",
       RiffImage({{"LIST", Pattern(8, 3), 4000}, {"fmt ", kFmt}, {"data", kSound}}), 0, 0, 0},
      {"chunk size near 4 GB",
       RiffImage({{"LIST", Pattern(8, 3), 0xFFFFFFF8}, {"fmt ", kFmt}, {"data", kSound}}), 0, 0, 0},
      {"fmt runs past the end", RiffImage({{"data", kSound}, {"fmt ", kFmt, 400}}), 0, 0, 0},
      {"data size larger than what follows: cut",
       RiffImage({{"fmt ", kFmt}, {"data", kSound, 150}}), 1, 44, 100},
      {"data header cut off", Truncated(good, 40), 0, 0, 0},
      {"empty data at the very end", RiffImage({{"fmt ", kFmt}, {"data", {}}}), 0, 0, 0},
      {"shorter than a RIFF header", Cut(good, 11), 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    GuardedImage g(c.image);
    WAVEFORMATEX format;
    const uint8_t* data = nullptr;
    int32_t size = -1;
    int32_t ok = WaveParse(g.data(), g.size(), g.size(), &format, &data, &size);
    EXPECT_EQ(ok, c.wantOk) << c.name;
    // After a wrong result data may not point into the image, so it is followed only when success
    // was both wanted and reported.
    if (ok == 1 && c.wantOk == 1) {
      EXPECT_EQ(data - g.data(), c.wantOffset) << c.name;
      EXPECT_EQ(size, c.wantSize) << c.name;
      EXPECT_EQ(std::memcmp(data, kSound.data(), static_cast<size_t>(size)), 0) << c.name;
      EXPECT_EQ(format.nChannels, 2) << c.name;
      EXPECT_EQ(format.nSamplesPerSec, 22050u) << c.name;
    }
  }
}

TEST(WaveParse, CopiesOnlyTheFormatBytesTheChunkHolds) {
  std::vector<uint8_t> image = RiffImage({{"data", kSound}, {"fmt ", Cut(kFmt, 14)}});
  GuardedImage g(image);  // the 14-byte fmt is the image's last chunk
  WAVEFORMATEX format;
  // The filler makes the zeros checked below meaningful: they can only be there if WaveParse wrote
  // them. Fourteen bytes reach just to the end of nBlockAlign, so wBitsPerSample and cbSize are
  // not in the chunk.
  std::memset(&format, 0xAA, sizeof(format));
  ASSERT_EQ(WaveParse(g.data(), g.size(), g.size(), &format, nullptr, nullptr), 1);
  EXPECT_EQ(format.nBlockAlign, 4);
  EXPECT_EQ(format.wBitsPerSample, 0);  // not in the chunk: zero, not read from beyond it
  EXPECT_EQ(format.cbSize, 0);
}

TEST(WaveParse, AskedOnlyForTheDataStartOfAFilesFirstBytes) {
  // How a music track's header is read: the first bytes of a longer file.
  std::vector<uint8_t> file =
      RiffImage({{"fmt ", kFmt}, {"LIST", Pattern(30, 4)}, {"data", Pattern(5000, 5)}});
  // The sound starts at 12 + 24 + 38 + 8 = 82, so 120 bytes hold its beginning but not its end.
  // The real file size is passed separately, because the RIFF size is measured against that.
  std::vector<uint8_t> head = Cut(file, 120);
  GuardedImage g(head);
  const uint8_t* data = nullptr;
  int32_t fileSize = static_cast<int32_t>(file.size());
  ASSERT_EQ(WaveParse(g.data(), g.size(), fileSize, nullptr, &data, nullptr), 1);
  EXPECT_EQ(data - g.data(), 82);

  // The sound must begin inside the bytes read; a RIFF size beyond the file still fails.
  GuardedImage tiny(Cut(file, 80));
  // 80 bytes end inside the data chunk's header, which runs from 74 to 82.
  EXPECT_EQ(WaveParse(tiny.data(), tiny.size(), fileSize, nullptr, &data, nullptr), 0);
  EXPECT_EQ(WaveParse(g.data(), g.size(), fileSize - 1, nullptr, &data, nullptr), 0);
  // Without data wanted, the format alone is enough.
  WAVEFORMATEX format;
  EXPECT_EQ(WaveParse(g.data(), g.size(), fileSize, &format, nullptr, nullptr), 1);
}

}  // namespace
