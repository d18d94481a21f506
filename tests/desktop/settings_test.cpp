/*
 * Saves and loads settings files in a scratch folder and checks what comes back. The fixture
 * clears the folder around each test but creates it only in Write, so a test that writes nothing
 * finds no file. A missing file loads with success, a malformed one fails with a warning.
 */
#include "desktop/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::path(testing::TempDir()) /
          ("vortane_settings_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // test loads it.
    std::ofstream(dir / "vortane.conf") << text;
  }
  std::string Path() const { return (dir / "vortane.conf").string(); }
  fs::path dir;
};

TEST_F(SettingsFile, SavedSettingsComeBackAndTheFolderIsMade) {
  // All four go to the same path, so each save must replace the last: the false of the third would
  // show in the fourth, which leaves fullscreen empty.
  const Settings cases[] = {{true, std::nullopt}, {false, 0}, {false, 3}, {std::nullopt, 2}};
  for (const Settings& saved : cases) {
    std::string error;
    ASSERT_TRUE(SaveSettings((dir / "deeper" / "vortane.conf").string(), saved, &error)) << error;
    Settings read;
    std::string warning;
    ASSERT_TRUE(LoadSettings((dir / "deeper" / "vortane.conf").string(), &read, &warning));
    EXPECT_EQ(read.fullscreen, saved.fullscreen);
    EXPECT_EQ(read.scale, saved.scale);
  }
}

TEST_F(SettingsFile, MissingFileKeepsTheDefaults) {
  Settings s;
  std::string warning;
  EXPECT_TRUE(LoadSettings(Path(), &s, &warning));
  EXPECT_FALSE(s.fullscreen.has_value());
  EXPECT_FALSE(s.scale.has_value());
  EXPECT_TRUE(warning.empty());
}

TEST_F(SettingsFile, CommentsAndSpacesAreAllowed) {
  Write("# mine\n\n  fullscreen = 0 \nscale=fit\r\n");
  Settings s;
  std::string warning;
  ASSERT_TRUE(LoadSettings(Path(), &s, &warning)) << warning;
  EXPECT_EQ(s.fullscreen, false);
  EXPECT_EQ(s.scale, 0);
}

TEST_F(SettingsFile, MalformedFileIsIgnoredWithTheLineNamed) {
  const char* cases[] = {"fullscreen=0\nscale\n", "fullscreen=0\nscale=big\n",
                         "fullscreen=0\nfullscreen=yes\n", "fullscreen=0\ncolour=2\n"};
  for (const char* text : cases) {
    Write(text);
    Settings s;
    std::string warning;
    EXPECT_FALSE(LoadSettings(Path(), &s, &warning)) << text;
    EXPECT_FALSE(s.fullscreen.has_value()) << text;  // nothing of it taken
    EXPECT_NE(warning.find("vortane.conf:2"), std::string::npos) << warning;
  }
}

}  // namespace
