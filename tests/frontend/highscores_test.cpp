/*
 * Checks the high score table in three places: in memory, in "high.scr" and on the display. The
 * file tests build byte images with TableImage, let LoadHighScores or SaveHighScores run in the
 * test's own folder and compare the results byte by byte. The name entry tests go through
 * CheckHighScore, which makes room in the table and starts the text entry; each NameEntryFrame
 * then takes the pending input until Return stores the name, saves the table and shows it. Table,
 * TextEntry and input flags are globals, so a test must set up whatever an earlier step may have
 * changed.
 */
#include "frontend/highscores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "le_bytes.h"
#include "platform/display_objects.h"

namespace shelltest {
namespace {

struct Entry {
  int32_t score;
  int32_t level;
  std::string name;  // up to 30 bytes; shorter ones are padded with zeros
};

// Lays out records of 38 bytes: a score and a level of 4 bytes each, low byte first, then 30 name
// bytes. Ten entries make 380 bytes. A name of 30 bytes or more leaves no zero at the end, which
// the cut-off test relies on.
std::vector<uint8_t> TableImage(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out;
  for (const Entry& e : entries) {
    testsupport::PutLe32(out, static_cast<uint32_t>(e.score));
    testsupport::PutLe32(out, static_cast<uint32_t>(e.level));
    for (size_t i = 0; i < 30; ++i) {
      out.push_back(i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
    }
  }
  return out;
}

// Scores run from 900 down to 0, levels from 1 to 10, names from "PilotA" to "PilotJ". Entry 2
// gets 20 letters so that a file ending 16 bytes into the name cuts it in mid-text.
std::vector<Entry> SampleTable() {
  std::vector<Entry> t;
  for (int32_t i = 0; i < 10; ++i) {
    t.push_back({900 - 100 * i, i + 1, std::string("Pilot") + static_cast<char>('A' + i)});
  }
  t[2].name = "ABCDEFGHIJKLMNOPQRST";
  return t;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers
// compare with a size or contents that are not empty.
std::vector<uint8_t> FileBytes(const char* name) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return out;
  // An int, because a char could not tell the byte 0xFF from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

// Files other than the data files and "high.scr" itself: a save must leave nothing behind.
std::vector<std::string> StrayFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name != "high.scr" && name.rfind("data", 0) != 0) out.push_back(name);
  }
  return out;
}

// Entry i has score (10 - i) * 1000 and level 10 - i: entry 0 is 10000 at level 10, entry 9 is
// 1000 at level 1.
void ExpectBuiltInTable() {
  const char* names[] = {"SuperHero", "Hero",   "Top Ace",  "Master", "Ace",
                         "Average",   "Novice", "Weakling", "Worm",   "Sponge"};
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(HighScoreValues[i], (10 - i) * 1000) << i;
    EXPECT_EQ(HighScoreLevels[i], 10 - i) << i;
    EXPECT_STREQ(HighScoreNames[i], names[i]) << i;
  }
}

class HighScoreFileTest : public ShellTest {};

TEST_F(HighScoreFileTest, MissingFileGivesTheBuiltInTableAndWritesIt) {
  LoadHighScores();
  ExpectBuiltInTable();
  std::vector<Entry> builtIn = {
      {10000, 10, "SuperHero"}, {9000, 9, "Hero"},    {8000, 8, "Top Ace"}, {7000, 7, "Master"},
      {6000, 6, "Ace"},         {5000, 5, "Average"}, {4000, 4, "Novice"},  {3000, 3, "Weakling"},
      {2000, 2, "Worm"},        {1000, 1, "Sponge"}};
  EXPECT_EQ(FileBytes("high.scr"), TableImage(builtIn));
  EXPECT_EQ(StrayFiles(dir.Path()), std::vector<std::string>{});
}

TEST_F(HighScoreFileTest, SavedTableLoadsBackExactly) {
  InitialHighScores();
  // The smallest 32-bit value, written as a subtraction because 2147483648 does not fit an int
  // literal.
  HighScoreValues[0] = -2147483647 - 1;
  HighScoreLevels[9] = 123456;
  std::strcpy(HighScoreNames[4], "12345678901234567890123456789");  // the longest name
  std::strcpy(HighScoreNames[5], "");
  SaveHighScores();
  EXPECT_EQ(FileBytes("high.scr").size(), 380u);
  // Copies of the saved state, taken before the scores in memory are overwritten, so that the load
  // is compared with what was saved.
  int32_t values[10], levels[10];
  char names[10][30];
  std::memcpy(values, HighScoreValues, sizeof(values));
  std::memcpy(levels, HighScoreLevels, sizeof(levels));
  std::memcpy(names, HighScoreNames, sizeof(names));
  std::memset(HighScoreValues, 0x55, sizeof(HighScoreValues));
  LoadHighScores();
  EXPECT_EQ(std::memcmp(values, HighScoreValues, sizeof(values)), 0);
  EXPECT_EQ(std::memcmp(levels, HighScoreLevels, sizeof(levels)), 0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_STREQ(HighScoreNames[i], names[i]) << i;
}

// A load first fills the names with the digits "1234...", then lays the file's bytes over them;
// scores and levels the file does not reach keep their old values. The digits must come from the
// load itself: the second case expects them again in record 2, although the first case left
// letters there.
TEST_F(HighScoreFileTest, ShortFileFillsWhatItHoldsAndLeavesTheRest) {
  struct Case {
    size_t bytes;
    bool thirdScore;  // the file holds all of record 2's score
    const char* thirdName;
  };
  // Records 0 and 1 take 76 bytes. With 100 bytes, record 2 has its score and level (up to 84) and
  // 16 name bytes, so the digits go on from the 17th character, a 7. With 78 bytes only 2 of the 4
  // score bytes exist, and the score must not be half changed.
  const Case cases[] = {
      {100, true, "ABCDEFGHIJKLMNOP7890123456789"},  // 16 of its name bytes
      {78, false, "12345678901234567890123456789"},  // ends inside its score
  };
  std::vector<uint8_t> image = TableImage(SampleTable());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes("high.scr", std::vector<uint8_t>(image.begin(), image.begin() + c.bytes));
    // Values that no record holds, so an untouched field can be told from a loaded one.
    for (int32_t i = 0; i < 10; ++i) {
      HighScoreValues[i] = -7;
      HighScoreLevels[i] = -8;
    }
    LoadHighScores();
    EXPECT_EQ(HighScoreValues[1], 800);
    EXPECT_EQ(HighScoreLevels[1], 2);
    EXPECT_STREQ(HighScoreNames[1], "PilotB");
    EXPECT_EQ(HighScoreValues[2], c.thirdScore ? 700 : -7);
    EXPECT_EQ(HighScoreLevels[2], c.thirdScore ? 3 : -8);
    EXPECT_STREQ(HighScoreNames[2], c.thirdName);
    for (int32_t i = 3; i < 10; ++i) {
      EXPECT_EQ(HighScoreValues[i], -7);
      EXPECT_EQ(HighScoreLevels[i], -8);
      EXPECT_STREQ(HighScoreNames[i], "12345678901234567890123456789");
    }
    EXPECT_EQ(FileBytes("high.scr").size(), c.bytes);  // not rewritten
  }
}

// The file's 30 name bytes fill the whole field, so the last one has to give way to the ending
// zero. Entry 1 is checked too, since a name without an end would run on into its neighbour.
TEST_F(HighScoreFileTest, ThirtyByteNameWithoutZeroIsCutAt29Characters) {
  std::vector<Entry> table = SampleTable();
  table[0].name = std::string(30, 'X');
  WriteBytes("high.scr", TableImage(table));
  LoadHighScores();
  EXPECT_STREQ(HighScoreNames[0], std::string(29, 'X').c_str());
  EXPECT_STREQ(HighScoreNames[1], "PilotB");
  EXPECT_EQ(HighScoreValues[1], 800);
}

TEST_F(HighScoreFileTest, ReadErrorGivesTheBuiltInTableAndLeavesTheFileAlone) {
  // A folder by that name opens but cannot be read.
  ASSERT_EQ(mkdir("high.scr", 0755), 0);
  LoadHighScores();
  ExpectBuiltInTable();
  EXPECT_TRUE(std::filesystem::is_directory("high.scr"));
}

// A save writes to a temporary file named after the process id and then puts it in the place of
// "high.scr". A folder under the temporary name blocks the first step, a folder named "high.scr"
// the second.
TEST_F(HighScoreFileTest, ASaveThatCannotFinishLeavesTheOldFileWhole) {
  std::vector<uint8_t> old = TableImage(SampleTable());
  // The save's own file in the way, or "high.scr" impossible to replace.
  std::string temp = "high.scr." + std::to_string(static_cast<long>(getpid())) + ".tmp";
  for (bool blockTemp : {true, false}) {
    SCOPED_TRACE(blockTemp);
    std::filesystem::remove_all("high.scr");
    if (blockTemp) {
      WriteBytes("high.scr", old);
      ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
    } else {
      ASSERT_EQ(mkdir("high.scr", 0755), 0);
    }
    InitialHighScores();
    SaveHighScores();
    if (blockTemp) {
      EXPECT_EQ(FileBytes("high.scr"), old);
      // The test's own folder has to go before the check for stray files. In the other case
      // nothing is removed here, so that check shows that the save took away its temporary file.
      std::filesystem::remove_all(temp);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory("high.scr"));
    }
    EXPECT_EQ(StrayFiles(dir.Path()), std::vector<std::string>{});
  }
  // And once nothing is in the way the new table replaces the old one.
  std::filesystem::remove_all("high.scr");
  WriteBytes("high.scr", old);
  InitialHighScores();
  SaveHighScores();
  std::vector<uint8_t> saved = FileBytes("high.scr");
  ASSERT_EQ(saved.size(), 380u);
  // The two low bytes of the first score: 0x10 and 0x27 give 0x2710, which is 10000.
  EXPECT_EQ(saved[0] | saved[1] << 8, 10000);
}

// Name entry and the table on screen run on the display.
class NameEntryTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartGameShell();
  }
  // Delivers one character and runs one frame. A character that is not taken leaves CharPending at
  // 1, and the next call overwrites it.
  void Type(int32_t ch) {
    CharPending = 1;
    PendingChar = ch;
    NameEntryFrame();
  }
  ::testing::AssertionResult ShownAt(int32_t font, char c, int32_t x, int32_t y) {
    // Glyphs count from the space, code 32, so 'A' is glyph 33. The pixel at x must have the
    // glyph's colour and the one to its left must not, which pins down the left edge; x must
    // therefore be at least 1.
    uint8_t want = FontColor(font, c - 32);
    const std::vector<uint8_t>& page = dev.LatestPage();
    if (page[y * 640 + x] == want && page[y * 640 + x - 1] != want) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "'" << c << "' not at " << x << "," << y;
  }
};

TEST_F(NameEntryTest, AQualifyingScoreTakesTheFirstPlaceItReaches) {
  struct Case {
    int32_t score;
    int32_t place;  // -1: no place
    const char* pushedOut;
  };
  // An equal score is enough: 1000 ties with the last entry and takes its place, 7000 goes in
  // ahead of the old 7000, and 999 falls one short.
  const Case cases[] = {
      {1000, 9, "Sponge"}, {7000, 3, "Sponge"}, {20000, 0, "Sponge"}, {999, -1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // With no file, a load gives the built-in table, so a table saved earlier cannot shift the
    // places.
    std::remove("high.scr");
    GameMode = ModePlay;
    CheckHighScore(c.score, 2);
    if (c.place < 0) {
      EXPECT_EQ(GameMode, ModeStill);
      EXPECT_TRUE(ShownAt(0, 'S', 61, 150));  // the table, "SuperHero" first
      continue;
    }
    EXPECT_EQ(GameMode, ModeNameEntry);
    EXPECT_EQ(HighScoreValues[c.place], c.score);
    EXPECT_EQ(HighScoreLevels[c.place], 2);
    EXPECT_EQ(TextEntry.Target, HighScoreNames[c.place]);
    EXPECT_EQ(TextEntry.MaxLength, 20);
    // Gone, except at the new place, whose name stays until the new one is typed.
    for (int32_t i = 0; i < 10; ++i) {
      if (i != c.place) {
        EXPECT_STRNE(HighScoreNames[i], c.pushedOut) << i;
      }
    }
    if (c.place == 3) {
      // The old entry 3 moved down; entry 3 keeps its name until the new one is typed.
      EXPECT_EQ(HighScoreValues[4], 7000);
      EXPECT_STREQ(HighScoreNames[4], "Master");
      EXPECT_STREQ(HighScoreNames[3], "Master");
      EXPECT_EQ(HighScoreValues[5], 6000);
    }
  }
}

TEST_F(NameEntryTest, CongratulationScreenIsTheBackdropAndEarlierKeysAreDropped) {
  CharPending = 1;
  InputFlags.KeyBack = 1;
  InputFlags.KeySpace = 1;
  InputFlags.KeyReturn = 1;
  CheckHighScore(5000, 1);
  EXPECT_TRUE(ShownAt(1, 'C', 64, 110));
  EXPECT_TRUE(ShownAt(0, 'Y', 166, 150));
  EXPECT_TRUE(ShownAt(0, 'P', 159, 170));
  // Rows of the surface are Pitch() bytes apart, which may be more than its width, so the page's
  // factor of 640 cannot be used here.
  EXPECT_EQ(platform::Impl(DisplayState.Slots[0].Surface)
                ->Pixels()[110 * platform::Impl(DisplayState.Slots[0].Surface)->Pitch() + 64],
            FontColor(1, 'C' - 32));
  // The OR is 0 only if all four flags were cleared.
  EXPECT_EQ(CharPending | InputFlags.KeyBack | InputFlags.KeySpace | InputFlags.KeyReturn, 0);
  EXPECT_STREQ(TextEntry.Buffer, "_");
}

TEST_F(NameEntryTest, TypingTakesSpaceToZUpToTwentyAndReturnSavesAndShowsTheTable) {
  CheckHighScore(7000, 2);
  InputFlags.KeyBack = 1;  // nothing to remove yet
  NameEntryFrame();
  EXPECT_EQ(TextEntry.Length, 0);

  InputFlags.KeyBack = 0;
  // The first two codes lie just past 'z' and 0x1F lies just before the space. 0x141 is 'A' plus
  // 0x100: it would pass if the code were cut to a byte before the test.
  for (int32_t ch : {int32_t{'{'}, int32_t{'~'}, 0x1F, 0x141}) {
    Type(ch);
    EXPECT_EQ(TextEntry.Length, 0) << ch;
    EXPECT_EQ(CharPending, 1);  // left pending
  }
  for (char ch = 'a'; ch <= 'u'; ++ch) Type(ch);  // 21 characters
  EXPECT_EQ(TextEntry.Length, 20);
  EXPECT_STREQ(TextEntry.Buffer, "abcdefghijklmnopqrst_");
  EXPECT_EQ(CharPending, 1);
  NameEntryFrame();
  EXPECT_TRUE(ShownAt(0, 'a', 180, 190));
  // The cursor follows the 20 characters in cells of 14 pixels, at 180 + 280 = 460.
  EXPECT_TRUE(ShownAt(0, '_', 180 + 20 * 14, 190));

  // Drops the waiting 'u', which would be taken as soon as Backspace makes room.
  CharPending = 0;
  for (int32_t i = 0; i < 2; ++i) {
    InputFlags.KeyBack = 1;  // one auto-repeat key-down each
    NameEntryFrame();
  }
  EXPECT_EQ(TextEntry.Length, 18);
  EXPECT_STREQ(TextEntry.Buffer, "abcdefghijklmnopqr_");
  // The space and the 'Z' bring the length from 18 back to the limit of 20.
  Type(' ');
  Type('Z');
  InputFlags.KeyReturn = 1;
  NameEntryFrame();
  EXPECT_EQ(GameMode, ModeStill);
  EXPECT_STREQ(HighScoreNames[3], "abcdefghijklmnopqr Z");
  EXPECT_TRUE(ShownAt(0, 'a', 61, 150 + 16 * 3));  // the table, from the saved file

  // The file holds the new entry.
  std::memset(HighScoreNames, 0, sizeof(HighScoreNames));
  // The names in memory were just zeroed, so those checked below come from the file.
  LoadHighScores();
  EXPECT_STREQ(HighScoreNames[3], "abcdefghijklmnopqr Z");
  EXPECT_EQ(HighScoreValues[3], 7000);
  EXPECT_STREQ(HighScoreNames[4], "Master");
}

TEST_F(NameEntryTest, ReturnWithNothingTypedStoresAnonymous) {
  CheckHighScore(1000, 1);
  InputFlags.KeyReturn = 1;
  NameEntryFrame();
  LoadHighScores();
  EXPECT_STREQ(HighScoreNames[9], "Anonymous");
  EXPECT_EQ(HighScoreValues[9], 1000);
}

TEST_F(NameEntryTest, AnOverlongMaximumStillStopsAtTheBufferEnd) {
  // The limit of 500 is far above what the buffer can hold, so the buffer's size has to stop the
  // typing: 73 characters, the cursor and the zero byte make 75.
  BeginNameEntry(0, 0, 0, 14, HighScoreNames[0], 500);
  for (int32_t i = 0; i < 100; ++i) Type('m');
  EXPECT_EQ(TextEntry.Length, 73);  // the cursor and the zero byte still fit in 75 bytes
  EXPECT_EQ(std::strlen(TextEntry.Buffer), 74u);
  InputFlags.KeyReturn = 1;
  NameEntryFrame();
  EXPECT_STREQ(HighScoreNames[0], std::string(29, 'm').c_str());  // a table name holds 29
}

// Digits are 14 pixels wide and the start column depends on their count: "10000" starts at 481 - 5
// * 14 = 411, "-5" at 481 - 2 * 14 = 453, "3" at 565 - 14 = 551. Entry 1 is lower than entry 2 and
// is still shown second, so the table is drawn in the file's order.
TEST_F(NameEntryTest, TableNumbersAreRightAligned) {
  std::vector<Entry> table = SampleTable();
  table[0] = {10000, 10, "Ace"};
  table[1] = {-5, 3, "Neg"};
  WriteBytes("high.scr", TableImage(table));
  ShowHighScores();
  EXPECT_TRUE(ShownAt(0, 'N', 61, 125));
  EXPECT_TRUE(ShownAt(0, 'S', 411, 125));
  EXPECT_TRUE(ShownAt(0, 'L', 509, 125));
  EXPECT_TRUE(ShownAt(0, 'A', 61, 150));
  EXPECT_TRUE(ShownAt(0, '1', 411, 150));  // "10000" ends at 481
  EXPECT_TRUE(ShownAt(0, '1', 537, 150));  // "10" ends at 565
  EXPECT_TRUE(ShownAt(0, '-', 453, 166));  // "-5"
  EXPECT_TRUE(ShownAt(0, '3', 551, 166));
  // A pixel in the corner, away from the text, shows that the table's picture lies behind it.
  EXPECT_EQ(dev.LatestPage()[2 * 640 + 2], TableColor);
}

}  // namespace
}  // namespace shelltest
