/*
 * Checks how BMP pictures, from files or resources, become bitmaps and then palette indices on an
 * 8-bit surface. Most tests build a picture in memory with BmpBuilder, load it through LoadImageA
 * and compare sizes or pixels; one calls the decoder directly. Pixels are matched by colour
 * against the display palette set up by the fixture, so expected values are display indices and
 * not the file's own. The lists of good and bad pictures are built by functions, and several tests
 * take the first good picture as their base. File locations and resources are global, so a test
 * that sets them clears them at its end.
 */
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "fixture.h"
#include "platform/bmp_decode.h"
#include "platform/locations.h"
#include "test_files.h"

namespace {

using testsupport::BmpBuilder;

// Four distinct colours; the display palette below has them at the same indices.
const std::vector<PALETTEENTRY> kFour = {
    {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};

// Gives each test a primary surface with a known palette, plus a temporary folder. Entry i is the
// grey (i, i, i), except that the first four are the colours of kFour, so the index a colour
// should map to can be read off its value.
class Bitmaps : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    PALETTEENTRY e[256] = {};
    for (int i = 0; i < 256; ++i)
      e[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    // Has to follow the grey ramp, which it partly overwrites. Greys 1 to 3 are therefore absent
    // from the palette.
    for (size_t i = 0; i < kFour.size(); ++i) e[i] = kFour[i];
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, e, &pal, nullptr), DD_OK);
    primary->SetPalette(pal);
  }

  // Decodes a file through LoadImageA and copies it by colour into a new surface the way the
  // game does; returns the surface's pixels (empty when there is no bitmap).
  std::vector<uint8_t> LoadAndCopy(const std::vector<uint8_t>& file, int* w = nullptr,
                                   int* h = nullptr) {
    std::string path = WriteTemp("pic.bmp", file);
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // An empty result means that the load failed, which no picture of at least one pixel can
    // produce.
    if (bmp == nullptr) return {};
    BITMAP info = {};
    EXPECT_EQ(GetObjectA(bmp, sizeof(info), &info), static_cast<int>(sizeof(info)));
    if (w != nullptr) *w = info.bmWidth;
    if (h != nullptr) *h = info.bmHeight;
    // The surface has the picture's own size, so the copy below is one to one and any change in a
    // pixel comes from colour matching, not scaling.
    IDirectDrawSurface* s = Offscreen(info.bmWidth, info.bmHeight);
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, bmp);
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_TRUE(StretchBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, info.bmWidth,
                           info.bmHeight, SRCCOPY));
    // The surface's DC is given back before the pixels are read, since DirectDraw keeps a surface
    // locked while its DC is out.
    s->ReleaseDC(dc);
    // The DC goes first: GDI does not delete a bitmap that is still selected into one.
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(bmp));
    std::vector<uint8_t> out = Snapshot(s);
    s->Release();
    return out;
  }

  // The file in the test's own folder.
  std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = files.File(name);
    EXPECT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
    return path;
  }

  IDirectDrawPalette* pal = nullptr;
  testsupport::TempDir files;
};

struct GoodCase {
  const char* what;
  BmpBuilder bmp;
  int w, h;
  std::vector<uint8_t> want;  // surface pixels, top row first
};

// Builds one small picture for each depth and encoding, with the pixels it should give. The 8-bit
// 3 x 2 picture must stay first, because other tests take GoodCases()[0] and rely on its size,
// depth and rows.
std::vector<GoodCase> GoodCases() {
  std::vector<GoodCase> c;
  BmpBuilder b;
  // 8 bits, 3 x 2, bottom-up rows padded to 4 bytes.
  b.width = 3, b.height = 2, b.bits = 8, b.table = kFour, b.clrUsed = 4;
  b.pixels = {3, 2, 1, 0, /* top: */ 0, 1, 2, 0};
  c.push_back({"8 bit", b, 3, 2, {0, 1, 2, 3, 2, 1}});
  // The bytes are unchanged, and a negative height makes the first stored row the top one. The two
  // rows of the expected result therefore swap.
  b.height = -2;  // top-down
  c.push_back({"8 bit top-down", b, 3, 2, {3, 2, 1, 0, 1, 2}});
  // 1 bit, 9 x 1: colours 0 and 3 of the display.
  b = BmpBuilder{};
  // File colour 1 is blue, which is display entry 3, so a copy by index instead of colour would
  // show 1s. The ninth pixel needs a second byte, and the row is padded to four.
  b.width = 9, b.height = 1, b.bits = 1, b.table = {kFour[0], kFour[3]};
  b.pixels = {0b10110000, 0b10000000, 0, 0};
  c.push_back({"1 bit", b, 9, 1, {3, 0, 3, 3, 0, 0, 0, 0, 3}});
  // 4 bits, 3 x 1.
  b = BmpBuilder{};
  b.width = 3, b.height = 1, b.bits = 4, b.table = kFour, b.clrUsed = 4;
  // The high half of a byte is the left pixel: 0x12 gives 1 then 2, and 0x30 gives 3 with its low
  // half unused.
  b.pixels = {0x12, 0x30, 0, 0};
  c.push_back({"4 bit", b, 3, 1, {1, 2, 3}});
  // 24 bits, 2 x 1, blue green red: red, blue.
  b = BmpBuilder{};
  b.width = 2, b.height = 1, b.bits = 24;
  // Two pixels take 6 bytes, and the last two zeros pad the row to 8.
  b.pixels = {0, 0, 255, 255, 0, 0, 0, 0};
  c.push_back({"24 bit", b, 2, 1, {1, 3}});
  // 32 bits, 2 x 1: green, a grey that is nearest entry 128.
  b = BmpBuilder{};
  b.width = 2, b.height = 1, b.bits = 32;
  // The second pixel is red 128, green 129, blue 127. Its squared distance is 2 from grey 128 and
  // 5 from greys 127 and 129.
  b.pixels = {0, 255, 0, 0, 127, 129, 128, 0};
  c.push_back({"32 bit", b, 2, 1, {2, 128}});
  // RLE8, 4 x 2: bottom row a run of four 1s; top row literal 0 1 2 3.
  b = BmpBuilder{};
  b.width = 4, b.height = 2, b.bits = 8, b.compression = 1, b.table = kFour, b.clrUsed = 4;
  // The pairs read: 4 times colour 1; 0 0 ends the row; 0 4 announces four literal pixels; 0 1
  // ends the picture. Rows are stored bottom first, so the run lands in the lower row.
  b.pixels = {4, 1, 0, 0, 0, 4, 0, 1, 2, 3, 0, 1};
  c.push_back({"RLE8", b, 4, 2, {0, 1, 2, 3, 1, 1, 1, 1}});
  // RLE4, 4 x 1: a run of 4 alternating 2 and 3.
  b = BmpBuilder{};
  b.width = 4, b.height = 1, b.bits = 4, b.compression = 2, b.table = kFour, b.clrUsed = 4;
  b.pixels = {4, 0x23, 0, 1};
  c.push_back({"RLE4", b, 4, 1, {2, 3, 2, 3}});
  return c;
}

TEST_F(Bitmaps, DecodesEveryDepthAndCopiesByColour) {
  for (const GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    std::vector<uint8_t> got = LoadAndCopy(c.bmp.File(), &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(Bitmaps, TheLargestPictureAndTrailingBytesAreTaken) {
  BmpBuilder largest;
  largest.width = 4096, largest.height = 1024, largest.bits = 8, largest.compression = 1;
  largest.table = kFour, largest.clrUsed = 4;
  // The end marker comes at once, so a tiny file stands for 4096 * 1024 = 4194304 pixels. Pixels
  // that the data never reaches must come out as 0.
  largest.pixels = {0, 1};  // nothing drawn: all colour 0
  int w = 0, h = 0;
  EXPECT_EQ(LoadAndCopy(largest.File(), &w, &h), std::vector<uint8_t>(4096 * 1024, 0));
  EXPECT_EQ(w, 4096);
  EXPECT_EQ(h, 1024);
  // Only what the headers describe is read: a long tail (a hole, so it takes no disk) after the
  // pixels changes nothing.
  const GoodCase good = GoodCases()[0];
  std::vector<uint8_t> file = good.bmp.File();
  std::string path = WriteTemp("tail.bmp", file);
  // Here truncate lengthens the file, to 300 MiB, so it has to come after the real bytes are
  // written.
  ASSERT_EQ(::truncate(path.c_str(), off_t{300} << 20), 0);
  HANDLE bmp = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(bmp, nullptr);
  BITMAP info = {};
  GetObjectA(bmp, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, good.w);
  EXPECT_EQ(info.bmHeight, good.h);
  DeleteObject(bmp);
}

// SDL widens 1- and 4-bit pictures to 8 bits and reads 256 table entries, past the file's
// table into the pixels and whatever follows them.
TEST(BmpDecode, ALowDepthTableHoldsWhatTheHeaderDeclares) {
  for (uint16_t bits : {1, 4}) {
    SCOPED_TRACE(bits);
    BmpBuilder b;
    b.width = 4, b.height = 1, b.bits = bits;
    b.table.assign(size_t{1} << bits, kFour[3]);  // no count in the header: all 2^bits entries
    b.pixels = {bits == 1 ? uint8_t{0b10100000} : uint8_t{0x10}, 0, 0, 0};
    std::vector<uint8_t> file = b.File();
    // The extent is the length that the headers account for. It is taken before the tail is added,
    // so it marks where the cut copy must end.
    const size_t extent = platform::BmpFileExtent(file.data(), file.size());
    ASSERT_EQ(extent, file.size());
    // A full table of 256 entries is 1024 bytes, so reading one too many stays inside these 2048
    // bytes of filler and shows up as a wrong table size.
    file.resize(file.size() + 2048, 0xAB);
    platform::DecodedBitmap whole, cut;
    ASSERT_TRUE(platform::DecodeBmpFile(file.data(), file.size(), &whole));
    ASSERT_TRUE(platform::DecodeBmpFile(file.data(), extent, &cut));
    EXPECT_EQ(whole.table.size(), b.table.size());
    EXPECT_EQ(cut.table.size(), b.table.size());
    EXPECT_EQ(whole.indices, cut.indices);
  }
}

TEST_F(Bitmaps, ADamagedPictureIsNamedOnStderrWithWhatIsWrong) {
  std::vector<uint8_t> whole = GoodCases()[0].bmp.File();
  // Three bytes are missing from the last row, while the headers still promise all of it.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
  BmpBuilder wide;
  wide.width = 5000, wide.height = 1, wide.bits = 8, wide.table = kFour, wide.clrUsed = 4;
  // 5000 is a multiple of 4, so the row is complete without padding and the width is the one thing
  // wrong.
  wide.pixels.assign(5000, 1);
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  // Padded to 64 bytes so that the signature, not the length, decides which message appears.
  gif.resize(64, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // empty: no file at all
    const char* said;            // nullptr: no such line
  } cases[] = {
      {"a picture", whole, nullptr},
      {"missing", {}, nullptr},
      {"another format", gif, "not a BMP picture"},
      {"a few bytes", {'B', 'M', 0, 0, 0}, "too short for a BMP picture"},
      {"cut short", cut, "cut short: the file is smaller than its BMP headers say"},
      {"too wide", wide.File(), "larger than the game takes"},
  };
  // The load below passes a bare name, which is looked up in this folder; the message must then
  // give the full path.
  SetFileLocations({{files.Path().string()}, "", true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = files.File("pic.bmp");
    // Removes the previous case's file. Without this the missing case would find the good picture
    // written just before it.
    unlink(path.c_str());
    if (!c.bytes.empty()) WriteTemp("pic.bmp", c.bytes);
    testing::internal::CaptureStderr();
    HANDLE bmp = LoadImageA(nullptr, "pic.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    std::string err = testing::internal::GetCapturedStderr();
    // A missing file gives no bitmap either, but it is not damage and must stay silent.
    EXPECT_EQ(bmp != nullptr, c.said == nullptr && !c.bytes.empty());
    if (bmp != nullptr) DeleteObject(bmp);
    const std::string line = "vortane: " + path + " is damaged: ";
    if (c.said == nullptr) {
      EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
    } else {
      // rfind from position 0 matches only at the very start, so nothing may be printed ahead of
      // the line. The newline count then allows no second message.
      EXPECT_EQ(err.rfind(line, 0), 0u) << err;
      EXPECT_NE(err.find(c.said), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
  // Puts the default locations back. The loop uses no ASSERT, so a failed check cannot skip this.
  SetFileLocations(FileLocations{});
}

TEST_F(Bitmaps, PackedDibResourceDecodes) {
  BmpBuilder b = GoodCases()[0].bmp;
  // A resource holds the picture without the 14-byte file header, so there is no stored offset to
  // the pixels. The name is registered in capitals and asked for in small letters, since resource
  // names ignore case.
  std::vector<uint8_t> dib = b.Dib();
  RegisterResource("PALETTE", RT_BITMAP, dib.data(), dib.size());
  HANDLE h =
      LoadImageA(GetModuleHandleA(nullptr), "palette", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  ASSERT_NE(h, nullptr);
  BITMAP info = {};
  GetObjectA(h, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 8);
  EXPECT_EQ(LoadImageA(nullptr, "NOTTHERE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
  DeleteObject(h);
  ClearResources();
}

TEST_F(Bitmaps, ColoursOfAnotherTableGoToTheNearestEntry) {
  BmpBuilder b;
  b.width = 3, b.height = 1, b.bits = 8, b.clrUsed = 3;
  // Near red, near blue, and a grey that the display only has at 77.
  b.table = {{250, 3, 2, 0}, {1, 0, 240, 0}, {77, 77, 77, 0}};
  b.pixels = {0, 1, 2, 0};
  // The file's indices 0, 1, 2 come out as 1, 3, 77, so the file's table is matched by colour.
  EXPECT_EQ(LoadAndCopy(b.File()), (std::vector<uint8_t>{1, 3, 77}));
}

TEST_F(Bitmaps, StretchCopyScalesByNearestPixel) {
  BmpBuilder b = GoodCases()[0].bmp;  // 3 x 2: rows {0,1,2} over {3,2,1}
  std::string path = WriteTemp("s.bmp", b.File());
  HANDLE bmp = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(bmp, nullptr);
  IDirectDrawSurface* s = Offscreen(6, 4);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, bmp);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  ASSERT_TRUE(StretchBlt(dc, 0, 0, 6, 4, mem, 0, 0, 3, 2, SRCCOPY));
  s->ReleaseDC(dc);
  // Doubling both sides turns each source pixel into a 2 x 2 block, so each source row appears
  // twice in a row.
  EXPECT_EQ(Snapshot(s), (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2,  //
                                               3, 3, 2, 2, 1, 1, 3, 3, 2, 2, 1, 1}));
  DeleteDC(mem);
  DeleteObject(bmp);
}

struct BadCase {
  const char* what;
  std::vector<uint8_t> file;
  bool alsoAsResource = true;  // false where only the file header is wrong
};

// Lists pictures that must be refused. Most start from the good 8-bit picture and change as little
// as possible, so that a refusal can be traced to that one fault.
std::vector<BadCase> BadCases() {
  std::vector<BadCase> c;
  const BmpBuilder good = GoodCases()[0].bmp;
  auto with = [&](const char* what, auto change) {
    BmpBuilder b = good;
    change(b);
    c.push_back({what, b.File()});
  };
  with("zero width", [](BmpBuilder& b) { b.width = 0; });
  with("negative width", [](BmpBuilder& b) { b.width = -3; });
  with("zero height", [](BmpBuilder& b) { b.height = 0; });
  // This height cannot be negated as a top-down height would be: its positive counterpart does not
  // fit in 32 bits.
  with("most negative height", [](BmpBuilder& b) { b.height = INT32_MIN; });
  // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits and would look like a tiny picture.
  with("product overflows", [](BmpBuilder& b) {
    b.width = 0x10000;
    b.height = 0x10000;
  });
  with("huge width", [](BmpBuilder& b) { b.width = 0x7FFFFFFF; });
  with("257 colours", [](BmpBuilder& b) { b.clrUsed = 257; });
  with("more colours than bits allow", [](BmpBuilder& b) {
    b.bits = 1;
    b.clrUsed = 4;
  });
  with("7 bits", [](BmpBuilder& b) { b.bits = 7; });
  with("2 planes", [](BmpBuilder& b) { b.planes = 2; });
  // Two rows of 3 pixels, each padded to 4 bytes, need 8 bytes; 5 are left.
  with("short pixel data", [](BmpBuilder& b) { b.pixels.resize(5); });
  with("no pixel data", [](BmpBuilder& b) { b.pixels.clear(); });
  with("pixels offset past the end", [](BmpBuilder& b) { b.offBitsDelta = 1000; });
  // Applies to the case just added. The offset lives in the file header, which a resource lacks,
  // so as a resource this picture would be good.
  c.back().alsoAsResource = false;
  with("pixels offset inside the header", [](BmpBuilder& b) { b.offBitsDelta = -30; });
  c.back().alsoAsResource = false;
  with("unknown compression", [](BmpBuilder& b) { b.compression = 9; });
  with("RLE8 on 4 bits", [](BmpBuilder& b) {
    b.compression = 1;
    b.bits = 4;
  });
  with("header size 39", [](BmpBuilder& b) { b.infoSize = 39; });
  // 200 entries would take 800 bytes, but the table has 4 entries, or 16 bytes.
  with("colour table cut off", [](BmpBuilder& b) { b.clrUsed = 200; });
  std::vector<uint8_t> f = good.File();
  f[0] = 'X';
  c.push_back({"not BM", f, false});
  f = good.File();
  f[15] = 0x13;  // information header size 0x1328
  c.push_back({"header larger than the file", f});
  f = good.File();
  // Keeps the 14-byte file header and just 6 bytes of the information header.
  f.resize(20);
  c.push_back({"truncated header", f});
  c.push_back({"empty", {}});
  // Run-length data that lies: a run past the row, a jump past the picture, an absolute run
  // longer than the data, no end marker.
  auto rle = [&](const char* what, std::vector<uint8_t> px) {
    BmpBuilder b;
    b.width = 4, b.height = 2, b.bits = 8, b.compression = 1, b.table = kFour, b.clrUsed = 4;
    b.pixels = std::move(px);
    c.push_back({what, b.File()});
  };
  rle("RLE run past the row", {200, 1, 0, 1});
  rle("RLE jump past the picture", {0, 2, 50, 50, 4, 1, 0, 1});
  rle("RLE literal past the data", {0, 200, 1, 2});
  // Four runs, each on its own row, in a picture two rows high: the third already lies above the
  // top.
  rle("RLE rows past the top", {4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1});
  // Sizes beyond any picture the game uses; the run-length ones are a few bytes long.
  auto huge = [&](const char* what, int32_t w, int32_t h) {
    BmpBuilder b;
    b.width = w, b.height = h, b.bits = 8, b.compression = 1, b.table = kFour, b.clrUsed = 4;
    b.pixels = {0, 1};
    c.push_back({what, b.File()});
  };
  huge("RLE 16384 x 4096", 16384, 4096);
  huge("RLE 4097 wide", 4097, 1);
  huge("RLE 4097 high", 1, 4097);
  // One row more than the largest picture that is accepted, 4096 x 1024.
  huge("RLE 4096 x 1025", 4096, 1025);
  with("4097 wide", [](BmpBuilder& b) {
    b.width = 4097;
    // Rows of 4097 bytes are padded to 4100, so the data for both is complete and the refusal
    // rests on the width.
    b.pixels.assign(4100 * 2, 0);
  });
  return c;
}

TEST_F(Bitmaps, MalformedFilesGiveNoBitmap) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.what);
    std::string path = WriteTemp("bad.bmp", c.file);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    // A file of 14 bytes or fewer leaves nothing for a resource, and the unsigned subtraction
    // below would wrap for a shorter one.
    if (c.alsoAsResource && c.file.size() > 14) {
      // The same bytes as a resource (without the file header).
      RegisterResource("BAD", RT_BITMAP, c.file.data() + 14, c.file.size() - 14);
      EXPECT_EQ(LoadImageA(nullptr, "BAD", IMAGE_BITMAP, 0, 0, 0), nullptr);
    }
  }
  ClearResources();
}

TEST_F(Bitmaps, HandlesThatAreNotBitmapsAreRefused) {
  // The address of a plain int is passed as a handle. Each call has to recognise that it is not a
  // bitmap and report failure in its own way: 0, false or null.
  int local = 0;
  BITMAP info = {};
  EXPECT_EQ(GetObjectA(&local, sizeof(info), &info), 0);
  EXPECT_FALSE(DeleteObject(&local));
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(mem, &local), nullptr);
  IDirectDrawSurface* s = Offscreen(4, 4);
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_FALSE(StretchBlt(dc, 0, 0, 4, 4, mem, 0, 0, 4, 4, SRCCOPY));  // nothing selected
  s->ReleaseDC(dc);
  DeleteDC(mem);
}

}  // namespace
