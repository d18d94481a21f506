/*
 * Writes small settings files into a scratch folder, loads or saves them through the settings
 * functions, and checks values, warnings and the exact text left on disk. Loading reports in two
 * ways: the return value says whether the file as a whole was usable, and the warnings describe
 * what was skipped or refused. A missing file or a bad line still counts as success, while a file
 * of the wrong type or size does not. Saving edits the text already there, so several tests
 * prepare a file first and compare it afterwards.
 */
#include "desktop/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, with the settings path inside it but no file there
// yet.
class SettingsFile : public testing::Test {
 protected:
  // The process id and test name keep tests running at the same time apart. Removing the folder
  // first clears what an interrupted run with the same id may have left.
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("vortane_settings_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call loads it.
  void Write(const std::string& text) { std::ofstream(dir / "vortane.conf") << text; }
  std::string Read() const {
    std::ifstream in(dir / "vortane.conf");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Path() const { return (dir / "vortane.conf").string(); }
  fs::path dir;
};

TEST_F(SettingsFile, SavedSettingsComeBackAndTheFolderIsMade) {
  // These values include false, 0 and a negative position, which a save that confused them with
  // unset would lose.
  Settings all;
  all.fullscreen = false;
  all.scale = 3;
  all.musicVolume = 0;
  all.effectsVolume = 55;
  all.mute = true;
  all.vsync = false;
  all.windowW = 1000;
  all.windowH = 750;
  all.windowX = -20;
  all.windowY = 40;
  Settings fit;
  fit.fullscreen = true;
  fit.scale = 0;
  // The three saves go to the same path, so the later ones also prove that unset fields do not
  // inherit old values: the first pass stores a music volume of 0, and the second must read back
  // none.
  for (const Settings& saved : {all, fit, Settings{}}) {
    std::string path = (dir / "deeper" / "vortane.conf").string();
    std::string error;
    ASSERT_TRUE(SaveSettings(path, saved, &error)) << error;
    Settings read;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadSettings(path, &read, &warnings));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(read.fullscreen, saved.fullscreen);
    EXPECT_EQ(read.scale, saved.scale);
    EXPECT_EQ(read.musicVolume, saved.musicVolume);
    EXPECT_EQ(read.effectsVolume, saved.effectsVolume);
    EXPECT_EQ(read.mute, saved.mute);
    EXPECT_EQ(read.vsync, saved.vsync);
    EXPECT_EQ(read.windowW, saved.windowW);
    EXPECT_EQ(read.windowH, saved.windowH);
    EXPECT_EQ(read.windowX, saved.windowX);
    EXPECT_EQ(read.windowY, saved.windowY);
  }
  // Written whole under another name and renamed: nothing of it is left beside.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "deeper"), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, MissingFileKeepsTheDefaults) {
  Settings s;
  std::vector<std::string> warnings;
  // Having no file is a normal start, so it succeeds without a warning.
  EXPECT_TRUE(LoadSettings(Path(), &s, &warnings));
  EXPECT_FALSE(s.fullscreen.has_value());
  EXPECT_FALSE(s.scale.has_value());
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsFile, BadLinesAreSkippedWithTheirLineAndTheRestIsRead) {
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"scale", "expected key=value"},
      {"scale=big", "scale must be"},
      {"fullscreen=yes", "fullscreen must be 0 or 1"},
      {"music-volume=101", "music-volume must be"},
      {"effects-volume=-1", "effects-volume must be"},
      {"music-volume=5x", "music-volume must be"},
      {"vsync=maybe", "vsync must be on or off"},
      {"window-size=0x480", "window-size must be"},
      {"window-size=640", "window-size must be"},
      {"window-position=1,99999999999", "window-position must be"},
      {"colour=2", "unknown setting \"colour\""},
  };
  for (const Case& c : cases) {
    // The bad line is the third, after a comment and a setting with spaces around its parts. The
    // lines after it, one ending in \r\n, show that reading goes on.
    Write(std::string("# mine\n  fullscreen = 0 \n") + c.line + "\nscale=fit\r\nmusic-volume=40\n");
    Settings s;
    std::vector<std::string> warnings;
    EXPECT_TRUE(LoadSettings(Path(), &s, &warnings)) << c.line;
    EXPECT_EQ(s.fullscreen, false) << c.line;
    EXPECT_EQ(s.scale, 0) << c.line;
    EXPECT_EQ(s.musicVolume, 40) << c.line;
    ASSERT_EQ(warnings.size(), 1u) << c.line;
    // The warning starts with the bare file name, without its folder, and counts lines from 1.
    EXPECT_EQ(warnings[0].rfind("vortane.conf:3: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.said), std::string::npos) << warnings[0];
  }
}

TEST_F(SettingsFile, WritingBackKeepsThePlayersLinesAndChangesOnlyValues) {
  const std::string before =
      "# my settings\n"
      "fullscreen=1\n"
      "colour=green\n"
      "key.fire=x\n"
      "this is not a setting\n"
      "\n"
      "fullscreen=bogus\n"
      "music-volume=30";  // no newline at the end
  Write(before);
  Settings s;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadSettings(Path(), &s, &warnings));
  // Only the "key." line becomes a binding. "colour" is unknown too, but is not collected here.
  ASSERT_EQ(s.bindings.size(), 1u);
  EXPECT_EQ(s.bindings[0].name, "key.fire");
  EXPECT_EQ(s.bindings[0].value, "x");
  EXPECT_EQ(s.bindings[0].where, "vortane.conf:4");
  // One change replaces a value that has a line and the other adds a key that has none. The added
  // lines first need the newline missing after "music-volume=30". Scale is unset and had no line,
  // yet is written as "auto", while the unset mute gets no line.
  s.fullscreen = false;
  s.effectsVolume = 70;
  std::string error;
  ASSERT_TRUE(SaveSettings(Path(), s, &error)) << error;
  // The last fullscreen line is the one in force, so it takes the new value.
  EXPECT_EQ(Read(),
            "# my settings\n"
            "fullscreen=1\n"
            "colour=green\n"
            "key.fire=x\n"
            "this is not a setting\n"
            "\n"
            "fullscreen=0\n"
            "music-volume=30\n"
            "scale=auto\n"
            "effects-volume=70\n");
}

TEST_F(SettingsFile, ALinkedFileStaysALink) {
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "v.conf") << "fullscreen=1\n";
  // Renaming a new file onto this path would replace the link itself, so a save has to reach the
  // file it points to.
  fs::create_symlink(dir / "real" / "v.conf", dir / "vortane.conf");
  Settings s;
  s.fullscreen = false;
  std::string error;
  ASSERT_TRUE(SaveSettings(Path(), s, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "vortane.conf"));
  Settings read;
  std::vector<std::string> warnings;
  // Loads the target by its own path, which proves that the new value went there and not into a
  // file put in the link's place.
  ASSERT_TRUE(LoadSettings((dir / "real" / "v.conf").string(), &read, &warnings));
  EXPECT_EQ(read.fullscreen, false);
}

TEST_F(SettingsFile, WhatCannotBeReadIsRefusedAtOnceAndNotWrittenOver) {
  // A FIFO with no writer would block an ordinary open for ever.
  ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
  Settings s;
  std::vector<std::string> warnings;
  EXPECT_FALSE(LoadSettings(Path(), &s, &warnings));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("not a regular file"), std::string::npos) << warnings[0];
  // The FIFO must go first, or the open below would find it and wait for a reader.
  fs::remove(Path());

  // A sparse file far over the limit: refused with its size, not read.
  {
    int fd = open(Path().c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length to 1 << 30 = 1073741824 bytes without writing any data; that number is
    // looked for in the warning.
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  // Emptied so that the count of one below covers this load alone.
  warnings.clear();
  EXPECT_FALSE(LoadSettings(Path(), &s, &warnings));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1073741824"), std::string::npos) << warnings[0];
  EXPECT_LT(warnings[0].size(), 200u);

  // The filler, a newline and the seven bytes of "mute=1\n" add up to kMaxSettingsBytes - 12 + 8,
  // four bytes under the limit. The setting stands at the end, so it is found only if the whole
  // file is read.
  Write(std::string(kMaxSettingsBytes - 12, '#') + "\nmute=1\n");  // just under: read
  warnings.clear();
  EXPECT_TRUE(LoadSettings(Path(), &s, &warnings));
  EXPECT_EQ(s.mute, true);
}

TEST_F(SettingsFile, WarningsQuoteAShortHarmlessPrefix) {
  // Starts with an escape sequence that terminals act on, followed by 50000 letters, so a warning
  // quoting it raw would be both active and huge.
  std::string hostile = "\x1b]0;owned\x07" + std::string(50000, 'k');
  // Puts the text in each place a warning may quote: as the key, as the value, and as a line with
  // no "=".
  for (const std::string& line : {hostile + "=1", "scale=" + hostile, hostile}) {
    Write(line + "\n");
    Settings s;
    std::vector<std::string> warnings;
    ASSERT_TRUE(LoadSettings(Path(), &s, &warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_LT(warnings[0].size(), 160u) << warnings[0];
    // Where char is signed, bytes above 127 are negative; the first test keeps them from counting
    // as control characters.
    for (char c : warnings[0]) EXPECT_FALSE(c >= 0 && c < 32) << warnings[0];
    // The escape byte must appear as the four visible characters \x1b, not be dropped silently.
    EXPECT_NE(warnings[0].find("\\x1b"), std::string::npos) << warnings[0];
  }
}

}  // namespace
