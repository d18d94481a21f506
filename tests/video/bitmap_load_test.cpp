// Picture and palette loading: the two colour-table readers, colour keys, reloading.

#include "video/bitmap_load.h"

#include <cstring>
#include <utility>

#include "le_bytes.h"
#include "video/display.h"
#include "video_fixture.h"

namespace {

using testsupport::PutLe16;
using testsupport::PutLe32;
using vtest::MakePicture;
using vtest::Picture;
using vtest::Pixel;
using vtest::VideoTest;

// Wraps the array so that PaletteOf can return it by value.
struct Entries {
  PALETTEENTRY e[256];
};

class BitmapLoadTest : public VideoTest {
 protected:
  Entries PaletteOf(const char* name) {
    Entries out = {};
    IDirectDrawPalette* palette = LoadPaletteObject(DisplayState.DirectDraw, name);
    // A function that returns a value cannot use the fatal ASSERT form, so a null palette is
    // reported here and the caller gets all zeros.
    EXPECT_NE(palette, nullptr);
    if (palette != nullptr) {
      palette->GetEntries(0, 0, 256, out.e);
      palette->Release();
    }
    return out;
  }
};

bool IsCube(const PALETTEENTRY& entry, int i) {
  return std::memcmp(&entry, &CubePalette[i], sizeof entry) == 0;
}

// An index holds red in its top three bits, green in the next three and blue in the last two. 0x49
// is 010 010 01: red and green 2 * 255 / 7 = 72, blue 1 * 255 / 3 = 85.
TEST(CubePaletteTest, IsTheThreeThreeTwoColourCube) {
  struct Case {
    int index;
    BYTE red, green, blue;
  } cases[] = {{0, 0, 0, 0},    {255, 255, 255, 255}, {224, 255, 0, 0},
               {28, 0, 255, 0}, {3, 0, 0, 255},       {0x49, 72, 72, 85}};
  for (const Case& c : cases) {
    EXPECT_EQ(CubePalette[c.index].peRed, c.red) << c.index;
    EXPECT_EQ(CubePalette[c.index].peGreen, c.green) << c.index;
    EXPECT_EQ(CubePalette[c.index].peBlue, c.blue) << c.index;
    EXPECT_EQ(CubePalette[c.index].peFlags, 0) << c.index;
  }
}

// A BMP file as far as the palette reader looks at it: file header, information header with
// the given fields, then `tableBytes` bytes where byte k of the table is (k * 7 + 1) & 255.
std::vector<uint8_t> PaletteFile(uint32_t biSize, uint32_t bitCount, uint32_t clrUsed,
                                 size_t tableBytes) {
  std::vector<uint8_t> out = {'B', 'M'};
  PutLe32(out, 0);
  PutLe32(out, 0);
  // The pixel offset is 54: 14 bytes of file header and 40 of information header. The table begins
  // there too, even when biSize claims 108.
  PutLe32(out, 54);
  PutLe32(out, biSize);
  PutLe32(out, 4);
  PutLe32(out, 4);
  PutLe16(out, 1);
  PutLe16(out, bitCount);
  // Compression, image size and the two resolutions, all zero.
  for (int i = 0; i < 4; ++i) PutLe32(out, 0);
  PutLe32(out, clrUsed);
  PutLe32(out, 0);
  for (size_t k = 0; k < tableBytes; ++k) out.push_back(static_cast<uint8_t>(k * 7 + 1));
  return out;
}

// Must give the same bytes as the loop in PaletteFile, or the expected tables no longer match the
// files.
uint8_t TableByte(size_t k) {
  return static_cast<uint8_t>(k * 7 + 1);
}

// Where no entries are swapped, the file's bytes are still taken, just in the order they were
// read; the cube stays only where the file has no bytes.
TEST_F(BitmapLoadTest, FileColourTableRules) {
  struct Case {
    const char* what;
    uint32_t biSize, bitCount, clrUsed;
    size_t tableBytes;
    int swapped;  // entries turned from blue-green-red into red-green-blue
  } cases[] = {
      {"256 colours", 40, 8, 0, 1024, 256},
      {"16 colours: the bytes after the table as read", 40, 4, 0, 1024, 16},
      {"biClrUsed counts", 40, 8, 20, 1024, 20},
      {"biClrUsed past 256", 40, 8, 300, 1024, 256},
      {"header not 40 bytes", 108, 8, 0, 1024, 0},
      {"more than 8 bits", 40, 24, 0, 1024, 0},
      // The bytes the file gives replace the cube's; the announced entries are swapped all the
      // same, cube bytes and all.
      {"file ends inside the table", 40, 8, 0, 40, 256},
      {"file ends inside an entry", 40, 8, 0, 42, 256},
      {"file ends inside a 16-colour table", 40, 4, 0, 22, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* name = PathFor("pal.bmp");
    vtest::WriteFile(name, PaletteFile(c.biSize, c.bitCount, c.clrUsed, c.tableBytes));
    Entries got = PaletteOf(name);
    uint8_t want[1024];
    // The order matters: the cube, the file's bytes over it, then the swaps. With 42 table bytes,
    // entry 10 has its first two bytes from the file and the rest from the cube, and the swap then
    // moves the cube's third byte to the front.
    std::memcpy(want, CubePalette, sizeof want);
    for (size_t k = 0; k < c.tableBytes; ++k) want[k] = TableByte(k);
    for (int i = 0; i < c.swapped; ++i) std::swap(want[4 * i], want[4 * i + 2]);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(got.e);
    // The fourth byte is compared too: this reader hands the file's reserved byte on as the
    // entry's flags.
    for (size_t k = 0; k < sizeof want; ++k) {
      ASSERT_EQ(bytes[k], want[k]) << "entry " << k / 4 << " byte " << k % 4;
    }
  }
}

TEST_F(BitmapLoadTest, UnreadableFilesGiveTheCube) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool failReads;
  } cases[] = {
      {"file shorter than its headers", std::vector<uint8_t>(30, 0x55), false},
      {"every read fails", PaletteFile(40, 8, 0, 1024), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second file is well formed and has a name of its own, so only the failing reads can
    // bring out the cube.
    const char* name = PathFor(std::string(c.failReads ? "fails" : "short") + ".bmp");
    vtest::WriteFile(name, c.bytes);
    if (c.failReads) dev.FailReadsOf(name);
    Entries got = PaletteOf(name);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(IsCube(got.e[i], i)) << i;
  }
  Entries missing = PaletteOf(PathFor("missing.bmp"));
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(IsCube(missing.e[i], i)) << i;
}

TEST_F(BitmapLoadTest, ResourceColourTableRules) {
  Picture picture = MakePicture(4, 4);
  picture.colours.resize(16);
  for (int i = 0; i < 16; ++i)
    picture.colours[i] = PALETTEENTRY{BYTE(i * 10), BYTE(i), BYTE(200 - i), 0};
  struct Case {
    const char* what;
    uint32_t headerSize;
    size_t keepBytes;  // 0: the whole resource
    int fromTable;
  } cases[] = {
      {"40-byte header", 40, 0, 16},
      {"longer header: the table follows it", 108, 0, 16},
      {"resource ends after 5 entries", 40, 40 + 5 * 4 + 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::BmpBuilder bmp = vtest::Bmp(picture);
    bmp.infoSize = c.headerSize;
    bmp.clrUsed = 16;
    // A value that would show in peFlags if this reader kept the reserved byte, as the file reader
    // does.
    bmp.tableReserved = 0x77;
    std::vector<uint8_t> dib = bmp.Dib();
    // The header still announces 16 colours. The 62 bytes kept are the 40 of the header, five
    // entries and half of the sixth; the half entry is dropped, so the cube begins at entry 5.
    if (c.keepBytes != 0) dib.resize(c.keepBytes);
    RegisterResource("TESTPALETTE", RT_BITMAP, dib.data(), dib.size());
    Entries got = PaletteOf("TESTPALETTE");
    for (int i = 0; i < 256; ++i) {
      if (i < c.fromTable) {
        EXPECT_EQ(got.e[i].peRed, picture.colours[i].peRed) << i;
        EXPECT_EQ(got.e[i].peGreen, picture.colours[i].peGreen) << i;
        EXPECT_EQ(got.e[i].peBlue, picture.colours[i].peBlue) << i;
        EXPECT_EQ(got.e[i].peFlags, 0) << i;  // the reserved bytes are not kept
      } else {
        EXPECT_TRUE(IsCube(got.e[i], i)) << i;
      }
    }
  }
  // The checks in the loop do not end the test, so the resource is taken away even after a
  // failure.
  ClearResources();
}

TEST_F(BitmapLoadTest, SetDisplayPaletteSavesACopyAndAMissingFileGivesTheCube) {
  Picture picture = MakePicture(4, 4);
  ASSERT_EQ(SetDisplayPalette(SavePicture("a.bmp", picture)), 1);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(DisplayState.SavedPalette[i].peRed, picture.colours[i].peRed);
    EXPECT_EQ(DisplayState.SavedPalette[i].peBlue, picture.colours[i].peBlue);
  }
  // A missing file is no failure here: the call still returns 1, and the cube is both saved and
  // shown. Entry 224 is its pure red.
  ASSERT_EQ(SetDisplayPalette(PathFor("missing.ruk")), 1);
  EXPECT_EQ(DisplayState.SavedPalette[255].peGreen, 255);
  EXPECT_EQ(DisplayState.SavedPalette[224].peRed, 255);
  EXPECT_EQ(dev.LatestPalette()[224].peRed, 255);
  EXPECT_EQ(dev.LatestPalette()[224].peBlue, 0);
}

TEST_F(BitmapLoadTest, SlotsAreKeyedOnBlackAndLoadingAgainReplacesThePicture) {
  UseTestPalette();
  Picture first = MakePicture(8, 8, 40);
  Picture second = MakePicture(16, 4, 90);
  ASSERT_EQ(LoadImageSlot(4, SavePicture("first.bmp", first)), 1);
  ASSERT_EQ(LoadImageSlot(4, SavePicture("second.bmp", second)), 1);
  IDirectDrawSurface* surface = DisplayState.Slots[4].Surface;
  DDSURFACEDESC desc = {};
  // DirectDraw wants the structure's size filled in before the call; 108 is its size in the 32-bit
  // layout.
  desc.dwSize = 108;
  desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
  ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 16u);
  EXPECT_EQ(desc.dwHeight, 4u);
  EXPECT_EQ(Pixel(surface, 3, 3), 90);
  EXPECT_STREQ(DisplayState.Slots[4].FileName, (folder / "second.bmp").string().c_str());
  // Starts as 1, 1 so that the zeros checked below must come from GetColorKey.
  DDCOLORKEY key = {1, 1};
  ASSERT_EQ(surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
  EXPECT_EQ(key.dwColorSpaceHighValue, 0u);

  // A failed load does not keep the old picture: the slot is left empty.
  EXPECT_EQ(LoadImageSlot(4, PathFor("gone.bmp")), 0);
  EXPECT_EQ(DisplayState.Slots[4].Surface, nullptr);
}

TEST_F(BitmapLoadTest, MatchSurfaceColorFindsBlackAndPutsThePixelBack) {
  // A palette in which black is entry 5 only.
  Picture palette = MakePicture(4, 4);
  // Entry 0 is made a dark grey, so an answer of 0 would be wrong and black has to be found by its
  // colour.
  palette.colours[0] = PALETTEENTRY{9, 9, 9, 0};
  palette.colours[5] = PALETTEENTRY{0, 0, 0, 0};
  ASSERT_EQ(SetDisplayPalette(SavePicture("pal.bmp", palette)), 1);
  Picture picture = palette;
  picture.pixels.assign(picture.pixels.size(), 77);
  IDirectDrawSurface* surface =
      LoadBitmapSurface(DisplayState.DirectDraw, SavePicture("p.bmp", picture), 0, 0);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(MatchSurfaceColor(surface, RGB(0, 0, 0)), 5u);
  // The match tries the colour on a pixel of the surface itself, so the 77 must be back
  // afterwards.
  EXPECT_EQ(Pixel(surface, 0, 0), 77);
  EXPECT_EQ(MatchSurfaceColor(surface, CLR_INVALID), 77u);  // none given: the pixel as it is
}

TEST_F(BitmapLoadTest, ReloadReportsFailuresOnlyAsDebugOutput) {
  UseTestPalette();
  IDirectDrawSurface* surface =
      LoadBitmapSurface(DisplayState.DirectDraw, SavePicture("p.bmp", MakePicture(8, 8, 12)), 0, 0);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(ReloadBitmapSurface(surface, PathFor("missing.bmp")), E_FAIL);
  ASSERT_EQ(dev.DebugLines().size(), 1u);
  EXPECT_EQ(dev.DebugLines()[0], "handle is null\n");
  // A picture of another size is stretched over the whole surface.
  EXPECT_EQ(ReloadBitmapSurface(surface, SavePicture("q.bmp", MakePicture(2, 2, 66))), DD_OK);
  // The corner farthest from the origin: a 2 by 2 picture copied without stretching would leave
  // the old 12 here.
  EXPECT_EQ(Pixel(surface, 7, 7), 66);
}

}  // namespace
