/*
 * Checks the ten-entry high score table on its way between "high.scr", the global HighScore arrays
 * and the screen. TableImage builds the expected file bytes without the code under test, so loads
 * and saves are each held against an independent image. The name entry tests start with
 * CheckHighScore, feed keys through the global input state one NameEntryFrame at a time, and
 * finish with Return, which saves and shows the table. The arrays and key flags are shared
 * globals, so a test loads or sets what it relies on first. The merge tests cover two games that
 * save over the same starting table.
 */
#include "frontend/highscores.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "le_bytes.h"
#include "platform/display_objects.h"
#include "platform/locations.h"

namespace shelltest {
namespace {

// One record takes 4 + 4 + 30 = 38 bytes in the file, so record i starts at 38 * i and ten records
// make 380 bytes.
struct Entry {
  int32_t score;
  int32_t level;
  std::string name;  // up to 30 bytes; shorter ones are padded with zeros
};

std::vector<uint8_t> TableImage(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out;
  for (const Entry& e : entries) {
    testsupport::PutLe32(out, static_cast<uint32_t>(e.score));
    testsupport::PutLe32(out, static_cast<uint32_t>(e.level));
    // Writes exactly 30 bytes whatever the length of the name. A name of 30 characters therefore
    // gets no ending zero, which one of the tests below depends on.
    for (size_t i = 0; i < 30; ++i) {
      out.push_back(i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
    }
  }
  return out;
}

// Scores run 900, 800 down to 0 with levels 1 to 10 and names PilotA to PilotJ. Entry 2 gets a
// 20-character name instead, long enough for a short file to end in the middle of it.
std::vector<Entry> SampleTable() {
  std::vector<Entry> t;
  t.reserve(10);
  for (int32_t i = 0; i < 10; ++i) {
    t.push_back({900 - 100 * i, i + 1, std::string("Pilot") + static_cast<char>('A' + i)});
  }
  t[2].name = "ABCDEFGHIJKLMNOPQRST";
  return t;
}

std::vector<uint8_t> FileBytes(const char* name) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(name, "rb");
  // A file that cannot be opened reads as empty, so the caller's comparison fails instead of
  // crashing.
  if (f == nullptr) return out;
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
    // rfind with position 0 can match only at the start, so this skips names that begin with
    // "data".
    if (name != "high.scr" && name.rfind("data", 0) != 0) out.push_back(name);
  }
  return out;
}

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
  // The load alone must have written this file, as no save is called here.
  EXPECT_EQ(FileBytes("high.scr"), TableImage(builtIn));
  EXPECT_EQ(StrayFiles(dir.Path()), std::vector<std::string>{});
}

TEST_F(HighScoreFileTest, SavedTableLoadsBackExactly) {
  InitialHighScores();
  // The smallest int32_t, written this way because 2147483648 does not fit an int. It shows that
  // the sign and all four bytes survive the round trip.
  HighScoreValues[0] = -2147483647 - 1;
  HighScoreLevels[9] = 123456;
  std::strcpy(HighScoreNames[4], "12345678901234567890123456789");  // the longest name
  std::strcpy(HighScoreNames[5], "");
  SaveHighScores();
  EXPECT_EQ(FileBytes("high.scr").size(), 380u);
  int32_t values[10], levels[10];
  char names[10][30];
  // Copies of what was saved, because the load below overwrites the arrays themselves.
  std::memcpy(values, HighScoreValues, sizeof(values));
  std::memcpy(levels, HighScoreLevels, sizeof(levels));
  std::memcpy(names, HighScoreNames, sizeof(names));
  // Spoils the scores in memory, so they can match again only if the load really read them from
  // the file.
  std::memset(HighScoreValues, 0x55, sizeof(HighScoreValues));
  LoadHighScores();
  EXPECT_EQ(std::memcmp(values, HighScoreValues, sizeof(values)), 0);
  EXPECT_EQ(std::memcmp(levels, HighScoreLevels, sizeof(levels)), 0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_STREQ(HighScoreNames[i], names[i]) << i;
}

TEST_F(HighScoreFileTest, ShortFileFillsWhatItHoldsAndLeavesTheRest) {
  struct Case {
    size_t bytes;
    bool thirdScore;  // the file holds all of record 2's score
    const char* thirdName;
  };
  // Two whole records take 76 bytes. With 100 bytes, record 2 has its 8 bytes of numbers and 16 of
  // its name, and the rest of the name keeps the filler from its 17th character, "7890123456789".
  // With 78 bytes only 2 of the score's 4 bytes are there, so the score must stay untouched.
  const Case cases[] = {
      {100, true, "ABCDEFGHIJKLMNOP7890123456789"},  // 16 of its name bytes
      {78, false, "12345678901234567890123456789"},  // ends inside its score
  };
  std::vector<uint8_t> image = TableImage(SampleTable());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes("high.scr", std::vector<uint8_t>(image.begin(), image.begin() + c.bytes));
    // Negative markers that the file does not hold, to show which numbers the load left alone. The
    // names are not reset here: the second case expects record 2's filler whole again after the
    // first case overwrote part of it, so the load itself has to put the filler in.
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
    // A short file does not count as a missing one, which would have been replaced by the built-in
    // table.
    EXPECT_EQ(FileBytes("high.scr").size(), c.bytes);  // not rewritten
  }
}

TEST_F(HighScoreFileTest, ThirtyByteNameWithoutZeroIsCutAt29Characters) {
  std::vector<Entry> table = SampleTable();
  // Fills the whole name field and leaves no ending zero. The loaded name gives up its last
  // character for the zero, and record 1 must still be read from byte 38.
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

TEST_F(HighScoreFileTest, ASaveThatCannotFinishLeavesTheOldFileWhole) {
  std::vector<uint8_t> old = TableImage(SampleTable());
  // The save's own file in the way, or "high.scr" impossible to replace.
  std::string temp = "high.scr." + std::to_string(static_cast<long>(getpid())) + ".tmp";
  // The first pass puts a folder where the save wants its temporary file. The second makes
  // "high.scr" itself a folder, which a file cannot replace. The temporary name holds this
  // process's id and must match the one the save uses, or the first pass blocks nothing.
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
      // Removed before the check for stray files, which would otherwise report the test's own
      // obstacle.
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
  // The low two bytes of the first score, low byte first: 0x10 | 0x27 << 8 is 0x2710, or 10000.
  EXPECT_EQ(saved[0] | saved[1] << 8, 10000);
}

// Name entry and the table on screen run on the display.
class NameEntryTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    StartGameShell();
  }
  // Runs one frame with a character waiting. CharPending is not cleared here, so a test can see
  // afterwards whether the frame took the character or left it.
  void Type(int32_t ch) {
    CharPending = 1;
    PendingChar = ch;
    NameEntryFrame();
  }
  ::testing::AssertionResult ShownAt(int32_t font, char c, int32_t x, int32_t y) {
    // Glyphs are counted from the space, character 32. The pixel at x must have the glyph's colour
    // and its left neighbour must not, which pins the left edge of the text and not just some
    // point inside it. x must be at least 1, or the neighbour would be in the row above.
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
  // Against the built-in table, 1000 ties with the last entry and takes its place 9, and 7000 ties
  // with "Master" and takes place 3, so an equal score goes above the older one. 999 is below the
  // whole table.
  const Case cases[] = {
      {1000, 9, "Sponge"}, {7000, 3, "Sponge"}, {20000, 0, "Sponge"}, {999, -1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // With the file gone the check starts from the built-in table again, not from the previous
    // case's entry.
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
    // The entry writes straight into the table row, so the row has to be moved into place before
    // typing starts.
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
  // Stands for keys still waiting from play. Left set, Return would end the name entry on its
  // first frame.
  CharPending = 1;
  InputFlags.KeyBack = 1;
  InputFlags.KeySpace = 1;
  InputFlags.KeyReturn = 1;
  CheckHighScore(5000, 1);
  EXPECT_TRUE(ShownAt(1, 'C', 64, 110));
  EXPECT_TRUE(ShownAt(0, 'Y', 166, 150));
  EXPECT_TRUE(ShownAt(0, 'P', 159, 170));
  EXPECT_EQ(platform::Impl(DisplayState.Slots[0].Surface)
                ->Pixels()[110 * platform::Impl(DisplayState.Slots[0].Surface)->Pitch() + 64],
            FontColor(1, 'C' - 32));
  EXPECT_EQ(CharPending | InputFlags.KeyBack | InputFlags.KeySpace | InputFlags.KeyReturn, 0);
  EXPECT_STREQ(TextEntry.Buffer, "_");
}

TEST_F(NameEntryTest, TypingTakesSpaceToZUpToTwentyAndReturnSavesAndShowsTheTable) {
  CheckHighScore(7000, 2);
  InputFlags.KeyBack = 1;  // nothing to remove yet
  NameEntryFrame();
  EXPECT_EQ(TextEntry.Length, 0);

  InputFlags.KeyBack = 0;
  // The characters just outside the accepted range and beyond it: '{' follows 'z', and 0x1F comes
  // before the space. 0x141 has 'A' as its low byte, so it would slip through if the value were
  // cut to a byte before the range check.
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
  EXPECT_TRUE(ShownAt(0, '_', 180 + 20 * 14, 190));

  // Drops the refused 'u', which would otherwise be taken as soon as Back makes room.
  CharPending = 0;
  for (int32_t i = 0; i < 2; ++i) {
    // Set again for each removal. The Type calls below count on the frame having cleared it, or
    // they would remove characters too.
    InputFlags.KeyBack = 1;  // one auto-repeat key-down each
    NameEntryFrame();
  }
  EXPECT_EQ(TextEntry.Length, 18);
  EXPECT_STREQ(TextEntry.Buffer, "abcdefghijklmnopqr_");
  Type(' ');
  Type('Z');
  InputFlags.KeyReturn = 1;
  NameEntryFrame();
  EXPECT_EQ(GameMode, ModeStill);
  EXPECT_STREQ(HighScoreNames[3], "abcdefghijklmnopqr Z");
  EXPECT_TRUE(ShownAt(0, 'a', 61, 150 + 16 * 3));  // the table, from the saved file

  // The file holds the new entry.
  std::memset(HighScoreNames, 0, sizeof(HighScoreNames));
  LoadHighScores();
  EXPECT_STREQ(HighScoreNames[3], "abcdefghijklmnopqr Z");
  EXPECT_EQ(HighScoreValues[3], 7000);
  EXPECT_STREQ(HighScoreNames[4], "Master");
}

TEST_F(NameEntryTest, ReturnWithNothingTypedStoresAnonymous) {
  // 1000 ties with the last built-in entry, so the new one lands at place 9.
  CheckHighScore(1000, 1);
  InputFlags.KeyReturn = 1;
  NameEntryFrame();
  LoadHighScores();
  EXPECT_STREQ(HighScoreNames[9], "Anonymous");
  EXPECT_EQ(HighScoreValues[9], 1000);
}

TEST_F(NameEntryTest, AnOverlongMaximumStillStopsAtTheBufferEnd) {
  BeginNameEntry(0, 0, 0, 14, HighScoreNames[0], 500);
  // 73 characters are taken and the other 27 refused, whatever the maximum of 500 says.
  for (int32_t i = 0; i < 100; ++i) Type('m');
  EXPECT_EQ(TextEntry.Length, 73);  // the cursor and the zero byte still fit in 75 bytes
  EXPECT_EQ(std::strlen(TextEntry.Buffer), 74u);
  InputFlags.KeyReturn = 1;
  NameEntryFrame();
  EXPECT_STREQ(HighScoreNames[0], std::string(29, 'm').c_str());  // a table name holds 29
}

TEST_F(NameEntryTest, TableNumbersAreRightAligned) {
  std::vector<Entry> table = SampleTable();
  table[0] = {10000, 10, "Ace"};
  // A negative score checks that the minus sign counts towards the width: two characters of 14
  // pixels put "-5" at 481 - 28 = 453.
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
  EXPECT_EQ(dev.LatestPage()[2 * 640 + 2], TableColor);
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

TEST(HighScoreMerge, TheOtherGamesEntryGoesInByTheGameRule) {
  std::vector<Entry> base = SampleTable();  // 900, 800, ... 0
  // Builds the expected table: the new entry goes in front of the first score that is not higher,
  // so a tie puts it above, and the last entry drops out to keep ten.
  auto with = [&](std::vector<Entry> t, const Entry& e) {
    size_t place = 0;
    while (place < t.size() && t[place].score > e.score) ++place;
    t.insert(t.begin() + static_cast<long>(place), e);
    t.pop_back();
    return t;
  };
  Entry mineEntry{650, 2, "Mine"};
  struct Case {
    const char* what;
    std::vector<Entry> theirs;
    std::vector<Entry> want;  // empty: nothing to add
  } cases[] = {
      {"their entry above ours", with(base, {850, 3, "Theirs"}),
       with(with(base, {850, 3, "Theirs"}), mineEntry)},
      {"their entry below ours", with(base, {50, 1, "Theirs"}),
       with(with(base, {50, 1, "Theirs"}), mineEntry)},
      {"an equal score: ours is newer and goes above", with(base, {650, 1, "Theirs"}),
       with(with(base, {650, 1, "Theirs"}), mineEntry)},
      {"their table is all better now", std::vector<Entry>(10, Entry{5000, 3, "Ace"}), {}},
  };
  // The merge takes three images: the table our game loaded, the table it wants to save, and the
  // one now in the file. The entry to carry over is the one that mine has and base lacks.
  std::vector<uint8_t> baseImage = TableImage(base);
  std::vector<uint8_t> mine = TableImage(with(base, mineEntry));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> theirs = TableImage(c.theirs);
    std::vector<uint8_t> out(380);
    bool added = MergeHighScoreImages(baseImage.data(), mine.data(), theirs.data(), out.data());
    EXPECT_EQ(added, !c.want.empty());
    // When our entry no longer reaches the table, the output must still be filled, with their
    // image unchanged.
    EXPECT_EQ(out, c.want.empty() ? theirs : TableImage(c.want));
  }
  // Nothing new in ours: theirs stands.
  std::vector<uint8_t> theirs = TableImage(with(base, {850, 3, "Theirs"}));
  std::vector<uint8_t> out(380);
  EXPECT_FALSE(MergeHighScoreImages(baseImage.data(), baseImage.data(), theirs.data(), out.data()));
  EXPECT_EQ(out, theirs);
}

// Two games at their name entries at once, as two processes sharing the folder: each loaded
// the table before either saved.
TEST_F(NameEntryTest, TwoGamesSavingInEitherOrderKeepBothEntries) {
  for (bool firstSavesFirst : {true, false}) {
    SCOPED_TRACE(firstSavesFirst);
    WriteBytes("high.scr", TableImage(SampleTable()));
    // Each game has two pipes: on "loaded" the child tells the parent it has read the table, and
    // on "go" the parent lets it save.
    struct Game {
      int32_t score;
      const char* name;
      pid_t pid = 0;
      int loaded[2] = {-1, -1};
      int go[2] = {-1, -1};
    } games[] = {{750, "First"}, {350, "Second"}};
    for (Game& g : games) {
      ASSERT_EQ(pipe(g.loaded), 0);
      ASSERT_EQ(pipe(g.go), 0);
      g.pid = fork();
      ASSERT_GE(g.pid, 0);
      if (g.pid == 0) {
        CheckHighScore(g.score, 1);
        for (const char* c = g.name; *c != 0; ++c) Type(*c);
        char byte = 1;
        // The child has loaded and typed by now and blocks here until it is released. Its exit
        // codes, 2 for a failed pipe and 3 for a wrong mode, show up in the parent's status check.
        if (write(g.loaded[1], &byte, 1) != 1 || read(g.go[0], &byte, 1) != 1) _exit(2);
        InputFlags.KeyReturn = 1;
        NameEntryFrame();
        // _exit ends the child at once, so it does not go on to run the rest of the test or the
        // fixture's cleanup, which belong to the parent.
        _exit(GameMode == ModeStill ? 0 : 3);
      }
    }
    char byte = 0;
    // Both must have loaded before either is released. Otherwise the second could read a table
    // that already holds the first's entry, and nothing would need merging.
    for (Game& g : games) ASSERT_EQ(read(g.loaded[0], &byte, 1), 1);  // both have loaded
    for (int i : firstSavesFirst ? std::vector<int>{0, 1} : std::vector<int>{1, 0}) {
      ASSERT_EQ(write(games[i].go[1], &byte, 1), 1);
      int status = 0;
      // Waiting for the child to end before releasing the next one makes the order of the saves
      // certain.
      ASSERT_EQ(waitpid(games[i].pid, &status, 0), games[i].pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (Game& g : games) {
      for (int fd : {g.loaded[0], g.loaded[1], g.go[0], g.go[1]}) close(fd);
    }
    std::vector<Entry> want = SampleTable();  // 900 .. 0
    // 750 goes after 900 and 800, at index 2. With it in, 350 goes after 400, at index 7. Of the
    // twelve entries the lowest two, 100 and 0, are cut, and both save orders must give these same
    // bytes.
    want.insert(want.begin() + 2, Entry{750, 1, "First"});
    want.insert(want.begin() + 7, Entry{350, 1, "Second"});
    want.resize(10);
    EXPECT_EQ(FileBytes("high.scr"), TableImage(want));
    EXPECT_EQ(StrayFiles(dir.Path()), std::vector<std::string>{});
  }
}

TEST_F(HighScoreFileTest, ATableThatCannotBeReadIsKeptAsItIs) {
  FileLocations report;
  report.report = true;
  SetFileLocations(report);
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<bool()> kept;
  } cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("high.scr", 0600), 0); },
       [] { return std::filesystem::is_fifo("high.scr"); }},
      {"a folder", [] { ASSERT_EQ(mkdir("high.scr", 0755), 0); },
       [] { return std::filesystem::is_directory("high.scr"); }},
      {"no permission to read",
       [] {
         WriteBytes("high.scr", TableImage(SampleTable()));
         ASSERT_EQ(chmod("high.scr", 0), 0);
       },
       [] {
         // The file has to be made readable again before its bytes can be compared.
         chmod("high.scr", 0644);
         return FileBytes("high.scr") == TableImage(SampleTable());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("high.scr");
    c.make();
    if (std::string(c.what) == "no permission to read" && geteuid() == 0) {
      std::filesystem::remove_all("high.scr");
      continue;  // root reads it all the same
    }
    testing::internal::CaptureStderr();
    LoadHighScores();  // would block in open() on the FIFO, or write over it
    ExpectBuiltInTable();
    // Makes the table in memory differ from the built-in one before the save that must be refused.
    HighScoreValues[0] = 123456;
    SaveHighScores();
    LoadHighScores();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(c.kept());
    // Said once when first read, and for the refused save.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("cannot read high.scr"), std::string::npos) << err;
    EXPECT_NE(err.find("not saving high.scr"), std::string::npos) << err;
  }
  std::filesystem::remove_all("high.scr");
  // Puts the default locations back, as the setting would otherwise last beyond this test.
  SetFileLocations(FileLocations{});
}

TEST_F(HighScoreFileTest, ASymlinkedTableStaysALinkAndItsTargetGetsTheScores) {
  std::filesystem::create_directories("real/deeper");
  struct Case {
    const char* what;
    // A relative target counts from the folder of its link, so "deeper/table" in real/link means
    // real/deeper/table.
    std::vector<std::pair<std::string, std::string>> links;  // link, where it points
    const char* target;
    bool targetExists;
  } cases[] = {
      {"one link", {{"high.scr", "real/table"}}, "real/table", true},
      {"a chain",
       {{"high.scr", "real/link"}, {"real/link", "deeper/table"}},
       "real/deeper/table",
       true},
      {"a dangling link", {{"high.scr", "real/new"}}, "real/new", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& link : c.links) {
      // Removes the link itself and not the file it points to.
      std::filesystem::remove(link.first);
      std::filesystem::create_symlink(link.second, link.first);
    }
    std::filesystem::remove(c.target);
    if (c.targetExists) WriteBytes(c.target, TableImage(SampleTable()));
    LoadHighScores();  // for a dangling link, this makes its target with the built-in table
    EXPECT_EQ(FileBytes(c.target).size(), 380u);
    LoadHighScores();
    // A mark to find in the target: record 9's score is at byte 9 * 38 = 342, low byte first, so
    // that byte must read 5.
    HighScoreValues[9] = 5;
    SaveHighScores();
    for (const auto& link : c.links) EXPECT_TRUE(std::filesystem::is_symlink(link.first));
    std::vector<uint8_t> saved = FileBytes(c.target);
    ASSERT_EQ(saved.size(), 380u);
    EXPECT_EQ(saved[9 * 38], 5);
    for (const auto& link : c.links) std::filesystem::remove(link.first);
  }
  // The folder would count as a stray file in the check below.
  std::filesystem::remove_all("real");
  EXPECT_EQ(StrayFiles(dir.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace shelltest
