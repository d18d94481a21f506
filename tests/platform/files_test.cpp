/*
 * Tests the Win32-style file and resource calls against a temporary folder holding two small
 * files. Handles are opened by name, then read, seeked and closed, and each test checks return
 * values as well as data. The device can be told to make reads fail. Resources are separate from
 * the files: they are registered in memory and outlast the device.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "fixture.h"
#include "test_files.h"

namespace {

// One name is stored in capitals and the other in small letters, so lookups in another case can be
// tested. The folder string ends in a slash because names are simply appended to it.
class Files : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    dir = files.Path().string() + "/";
    Write("DATA12.RUK", "0123456789");
    Write("high.scr", "abc");
  }
  void Write(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((dir + name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  testsupport::TempDir files;
  std::string dir;
};

TEST_F(Files, OpensReadsSeeksAndCloses) {
  OFSTRUCT of = {};
  HFILE f = OpenFile((dir + "high.scr").c_str(), &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  // Seeking returns the new position, so a seek to the end gives the file's length.
  EXPECT_EQ(_llseek(f, 0, FILE_END), 3);
  EXPECT_EQ(_llseek(f, 1, FILE_BEGIN), 1);
  char buf[8] = {};
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(f, buf, 8, &got, nullptr));
  EXPECT_EQ(got, 2u);  // short at the end
  EXPECT_EQ(std::string(buf, 2), "bc");
  ASSERT_TRUE(ReadFile(f, buf, 8, &got, nullptr));
  EXPECT_EQ(got, 0u);  // past it: success with nothing
  EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), 0);
  EXPECT_EQ(_lread(f, buf, 2), 2u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_FALSE(ReadFile(f, buf, 1, &got, nullptr));
  // _lread returns an unsigned value, so its error is HFILE_ERROR converted to UINT.
  EXPECT_EQ(_lread(f, buf, 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_llseek(12345, 0, FILE_END), HFILE_ERROR);
}

TEST_F(Files, MissingFilesAndWritingAreRefused) {
  OFSTRUCT of = {};
  // DATA12.RUK exists, but a name that only begins like it must not match.
  EXPECT_EQ(OpenFile((dir + "data1.ruk").c_str(), &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(_lopen((dir + "nothing").c_str(), OF_READ), HFILE_ERROR);
  EXPECT_EQ(OpenFile((dir + "high.scr").c_str(), &of, OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(_lopen(dir.c_str(), OF_READ), HFILE_ERROR);  // a folder is not a file
}

TEST_F(Files, NamesAreFoundInAnyCaseInTheirFolder) {
  for (const char* name : {"data12.ruk", "Data12.Ruk", "DATA12.RUK"}) {
    SCOPED_TRACE(name);
    HFILE f = _lopen((dir + name).c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_llseek(f, 0, FILE_END), 10);
    _lclose(f);
  }
  char path[512];
  ASSERT_TRUE(PlatformFindFile((dir + "data12.ruk").c_str(), path, sizeof(path)));
  // The path comes back with the spelling found on disk, not the one asked for.
  EXPECT_EQ(std::string(path), dir + "DATA12.RUK");
  // Only the file's name, not its folder, is looked up case-insensitively.
  std::string upperDir = dir.substr(0, dir.size() - 1);
  for (char& c : upperDir) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // This needs a temporary path with at least one small letter and a file system that tells case
  // apart. Otherwise the changed name would be the same folder.
  EXPECT_EQ(_lopen((upperDir + "/data12.ruk").c_str(), OF_READ), HFILE_ERROR);
}

TEST_F(Files, InjectedReadFailures) {
  HFILE f = _lopen((dir + "data12.ruk").c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[4];
  // Starts at 7 so that the 0 checked below must have been written by the failing read.
  DWORD got = 7;
  dev.FailReads(1);
  EXPECT_FALSE(ReadFile(f, buf, 4, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(ReadFile(f, buf, 4, &got, nullptr));
  EXPECT_EQ(got, 4u);
  _lclose(f);
  // The failure goes by file name in any case: the handle opened as DATA12.ruk fails, while
  // high.scr still reads all 3 bytes.
  dev.FailReadsOf("data12.ruk");
  HFILE g = _lopen((dir + "DATA12.ruk").c_str(), OF_READ);
  HFILE h = _lopen((dir + "high.scr").c_str(), OF_READ);
  EXPECT_EQ(_lread(g, buf, 4), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lread(h, buf, 3), 3u);
}

TEST_F(Files, ResourcesAreFoundByNameAndType) {
  const char wave[] = "RIFFxxxxWAVE";
  const uint8_t dib[] = {40, 0, 0, 0};
  RegisterResource("MUSIC", "WAVE", wave, sizeof(wave));
  RegisterResource("PALETTE", RT_BITMAP, dib, sizeof(dib));
  HRSRC r = FindResourceA(nullptr, "music", "wave");
  ASSERT_NE(r, nullptr);
  // The size is 13, the 12 letters and the closing zero of the array.
  EXPECT_EQ(SizeofResource(nullptr, r), sizeof(wave));
  const void* p = LockResource(LoadResource(nullptr, r));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, wave, sizeof(wave)), 0);
  // Name and type must both match, so a known name under the other type finds nothing.
  EXPECT_EQ(FindResourceA(nullptr, "MUSIC", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "PALETTE", "WAVE"), nullptr);
  EXPECT_NE(FindResourceA(GetModuleHandleA(nullptr), "PALETTE", RT_BITMAP), nullptr);
  // They survive a device change; ClearResources removes them.
  HeadlessDevice other;
  SetDevice(&other);
  EXPECT_NE(FindResourceA(nullptr, "MUSIC", "WAVE"), nullptr);
  // Registrations outlast SetDevice, so TearDown would not remove them and later tests in this
  // process would still find them.
  ClearResources();
  EXPECT_EQ(FindResourceA(nullptr, "MUSIC", "WAVE"), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
