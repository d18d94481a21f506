#include "platform/safe_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "test_files.h"

namespace {

TEST(SafeOpen, OnlyRegularFilesWithinTheLimitOpen) {
  testsupport::TempDir dir;
  std::ofstream(dir.File("small")) << "0123456789";
  // A sparse file: its size is what counts, not what it takes on disk.
  ASSERT_EQ(::truncate((std::ofstream(dir.File("huge")), dir.File("huge")).c_str(), 1LL << 30), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    uint64_t limit;
    const char* why;  // nullptr: opens
  } cases[] = {
      {"small", 0, nullptr},
      {"small", 10, nullptr},
      {"small", 9, "larger than 9 bytes (10)"},
      {"huge", 65536, "larger than 65536 bytes (1073741824)"},
      {"fifo", 0, "not a regular file"},  // would block in a plain open with no writer
      {".", 0, "a folder, not a file"},
      {"missing", 0, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
    std::string why;
    std::FILE* f = OpenRegularFile(dir.File(c.name).c_str(), c.limit, &why);
    if (c.why == nullptr) {
      ASSERT_NE(f, nullptr) << why;
      char text[16] = {};
      EXPECT_EQ(std::fread(text, 1, sizeof(text), f), 10u);  // a blocking, ordinary stream
      std::fclose(f);
    } else {
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(why, c.why);
    }
  }
}

TEST(SafeOpen, QuotesAreShortAndHarmless) {
  struct Case {
    std::string text;
    size_t max;
    const char* quoted;
  } cases[] = {
      {"scale", 40, "\"scale\""},
      {"\x1b]0;owned\x07", 40, "\"\\x1b]0;owned\\x07\""},
      {"a\"b\\c\xff", 40, "\"a\\x22b\\x5cc\\xff\""},
      // Far past any cap, on purpose.
      {std::string(50'000'000, 'k'), 8, "\"kkkkkkkk\"..."},  // NOLINT(bugprone-string-constructor)
      {"", 40, "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteForMessage(c.text, c.max), c.quoted) << c.quoted;
  }
}

}  // namespace
