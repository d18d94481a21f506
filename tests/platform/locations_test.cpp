/*
 * Tests where the platform finds its data files, where it keeps the player's files, and how it
 * derives those folders from the environment, the install layout and the working folder. Each test
 * has a temporary folder of its own and points the platform at parts of it with SetFileLocations,
 * a setting that outlives the test unless TearDown resets it. Environment variables are changed
 * through ScopedEnv, which puts them back at the end of its scope.
 */
#include "platform/locations.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

class Locations : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The process id and the test's name keep test runs side by side out of each other's folders;
    // what an earlier process with the same id left is removed first.
    root = fs::path(testing::TempDir()) /
           ("vortane_locations_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::create_directories(root / "install");
  }
  void TearDown() override {
    SetFileLocations(FileLocations{});
    fs::remove_all(root);
    HeadlessTest::TearDown();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  static std::string Read(std::FILE* f) {
    std::string text;
    if (f == nullptr) return "(none)";
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
  fs::path root;
};

// Sets a variable, or unsets it for a null value, and restores the old state when destroyed. It
// stores the name as a pointer, so the string must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, since setenv may invalidate what getenv returned.
    // had_ tells a variable that was empty from one that was not set.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(Locations, UserFoldersFollowXdgThenHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv data("XDG_DATA_HOME", "/x/data");
    ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(UserDataDir(), "/x/data/vortane");
    EXPECT_EQ(UserConfigDir(), "/x/config/vortane");
  }
  // Unset, empty and relative values all count as unusable and fall back to HOME. The cast gives
  // the list one element type, which nullptr beside string literals would not.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv data("XDG_DATA_HOME", unusable);
    ScopedEnv config("XDG_CONFIG_HOME", unusable);
    EXPECT_EQ(UserDataDir(), "/home/player/.local/share/vortane");
    EXPECT_EQ(UserConfigDir(), "/home/player/.config/vortane");
  }
}

TEST_F(Locations, DataFilesAreSearchedInOrder) {
  // The folder's place outranks the exact spelling: DATA5.RUK in the first folder is found for
  // data5.ruk although the second folder has the name as asked.
  Write(root / "data" / "DATA5.RUK", "first");
  Write(root / "install" / "data5.ruk", "second");
  Write(root / "install" / "data6.ruk", "only");
  SetFileLocations({{(root / "data").string(), (root / "install").string()}, "", false});
  char path[4096];
  ASSERT_TRUE(PlatformFindFile("data5.ruk", path, sizeof(path)));
  EXPECT_EQ(fs::path(path), root / "data" / "DATA5.RUK");
  ASSERT_TRUE(PlatformFindFile("data6.ruk", path, sizeof(path)));
  EXPECT_EQ(fs::path(path), root / "install" / "data6.ruk");
  EXPECT_FALSE(PlatformFindFile("data7.ruk", path, sizeof(path)));
  HFILE f = _lopen("data6.ruk", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char text[8] = {};
  EXPECT_EQ(_lread(f, text, 8), 4u);
  EXPECT_STREQ(text, "only");
  _lclose(f);
}

TEST_F(Locations, SavesGoToTheUserFolderAndAnOldTableBesideTheDataIsRead) {
  fs::path user = root / "home" / "share" / "vortane";
  Write(root / "data" / "high.scr", "old table");
  SetFileLocations({{(root / "data").string()}, user.string(), false});
  EXPECT_EQ(Read(OpenUserFile("high.scr")), "old table");
  ASSERT_TRUE(SaveUserFile("high.scr", "new table", 9));  // makes the folders
  EXPECT_EQ(Read(OpenUserFile("high.scr")), "new table");
  EXPECT_EQ(Read(std::fopen((root / "data" / "high.scr").c_str(), "rb")), "old table");
  EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
}

TEST_F(Locations, FailuresAreToldOnStderrWithThePlacesTried) {
  SetFileLocations(
      {{(root / "data").string(), (root / "install").string()}, (root / "user").string(), true});
  EXPECT_EQ(OpenUserFile("high.scr"), nullptr);
  char path[4096];
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PlatformFindFile("data9.ruk", path, sizeof(path)));
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("data9.ruk"), std::string::npos) << told;
  EXPECT_NE(told.find((root / "data").string()), std::string::npos) << told;
  EXPECT_NE(told.find((root / "install").string()), std::string::npos) << told;

  // A plain file stands where a folder is needed, so making the user folder fails whatever rights
  // the test runs with.
  Write(root / "file", "");
  SetFileLocations({{(root / "data").string()}, (root / "file" / "vortane").string(), true});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveUserFile("high.scr", "x", 1));
  told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("cannot save " + (root / "file" / "vortane" / "high.scr").string()),
            std::string::npos)
      << told;
}

TEST_F(Locations, LeftoversOfDeadSavesGoBeforeTheNextSave) {
  // Yields the id of a process that is gone. The waitpid matters: an exited child that has not
  // been waited for still occupies its id. By _exit the child skips the test program's exit
  // handlers.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  fs::path user = root / "user";
  fs::create_directories(user);
  const std::string stale = "high.scr." + std::to_string(dead) + ".tmp";
  const std::string alive = "high.scr." + std::to_string(getppid()) + ".tmp";  // still running
  // Near misses that must stay: no process id, an id that is not a number, another file's
  // leftover, and an unrelated name.
  const char* others[] = {"high.scr.tmp", "high.scr.12x.tmp", "other.scr.1.tmp", "notes"};
  Write(user / stale, "half");
  Write(user / alive, "busy");
  for (const char* name : others) Write(user / name, "keep");
  SetFileLocations({{}, user.string(), false});
  ASSERT_TRUE(SaveUserFile("high.scr", "table", 5));
  EXPECT_FALSE(fs::exists(user / stale));
  EXPECT_TRUE(fs::exists(user / alive));
  for (const char* name : others) EXPECT_TRUE(fs::exists(user / name)) << name;
  EXPECT_EQ(Read(OpenUserFile("high.scr")), "table");
}

TEST_F(Locations, InstalledDataFollowTheProgramOrElseThePrefix) {
  const InstallLayout usual{"/usr/local", "bin", "share/vortane"};
  const InstallLayout debian{"/usr", "games", "share/games/vortane"};
  // When exeDir ends in the layout's program folder, the data folder replaces that part. The match
  // is by whole folder name, so mybin does not count as bin. An absolute data folder is used as it
  // is, less its last slash, and an empty prefix gives no folder.
  struct Case {
    const char* exeDir;
    InstallLayout layout;
    const char* want;
  } cases[] = {
      {"/opt/vt/bin", usual, "/opt/vt/share/vortane"},
      {"/opt/vt/bin/", usual, "/opt/vt/share/vortane"},
      {"/scratch/root/usr/games", debian, "/scratch/root/usr/share/games/vortane"},
      {"/games", debian, "/share/games/vortane"},
      // Not in its install's folder (the build tree, a copy elsewhere): the configured prefix.
      {"/home/me/build/game", usual, "/usr/local/share/vortane"},
      {"/home/me/mybin", usual, "/usr/local/share/vortane"},
      {"/usr/bin", debian, "/usr/share/games/vortane"},
      {"/anywhere/bin", {"/usr", "bin", "/srv/vortane-data/"}, "/srv/vortane-data"},
      {"/anywhere", {"", "bin", "share/vortane"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstalledDataDir(c.exeDir, c.layout), c.want) << c.exeDir;
  }
}

TEST_F(Locations, XdgDataDirsTakeTheAbsoluteEntriesOrTheDefault) {
  // A value made up of relative entries alone gives an empty list and not the default, which is
  // for an unset or empty variable.
  struct Case {
    const char* value;
    std::vector<std::string> want;
  } cases[] = {
      {nullptr, {"/usr/local/share/vortane", "/usr/share/vortane"}},
      {"", {"/usr/local/share/vortane", "/usr/share/vortane"}},
      {"/a:relative:/b/::/c/", {"/a/vortane", "/b/vortane", "/c/vortane"}},
      {"relative", {}},
  };
  for (const Case& c : cases) {
    ScopedEnv dirs("XDG_DATA_DIRS", c.value);
    EXPECT_EQ(XdgDataDirs(), c.want) << (c.value != nullptr ? c.value : "(unset)");
  }
}

TEST_F(Locations, DataSearchKeepsItsOrderWithoutMissingOrRepeatedFolders) {
  fs::create_directories(root / "xdg1" / "vortane");
  fs::create_directories(root / "xdg3" / "vortane");
  // xdg2 is not created and must be left out; the last entry is xdg1 again, with a slash, and must
  // be recognised as a repeat.
  std::string xdg = (root / "xdg1").string() + ":" + (root / "xdg2").string() + ":" +
                    (root / "xdg3").string() + ":" + (root / "xdg1/").string();
  ScopedEnv dirs("XDG_DATA_DIRS", xdg.c_str());
  const std::string cwd = (root / "data").string();
  // The test program is not installed: its configured data folder is not there.
  const InstallLayout layout{(root / "nowhere").string(), "bin", "share/vortane"};
  EXPECT_EQ(DataSearchDirs("/chosen/missing", cwd, layout),
            (std::vector<std::string>{"/chosen/missing", cwd, (root / "xdg1/vortane").string(),
                                      (root / "xdg3/vortane").string()}));
  // No --data; the current folder given twice, and the install's folder found.
  EXPECT_EQ(DataSearchDirs(cwd + "/", cwd, {root.string(), "bin", "xdg3/vortane"}),
            (std::vector<std::string>{cwd + "/", (root / "xdg3/vortane").string(),
                                      (root / "xdg1/vortane").string()}));
  EXPECT_EQ(DataSearchDirs("", cwd, layout).front(), cwd);
}

}  // namespace
