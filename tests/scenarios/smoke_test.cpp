// The real program on SDL's dummy video driver and its disk audio driver: it starts in a folder
// with the data files, reaches the main menu, and ends cleanly when asked to quit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "scenario_support.h"

namespace {

using namespace scenario;

// Starts the program in dir with the environment given; returns its pid.
pid_t Start(const fs::path& dir, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir((dir / "data").c_str()) != 0) _exit(126);
    int fd = open((dir / "vortane.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(VORTANE_BIN, VORTANE_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits up to ms for the child; true with its status when it ended.
bool WaitFor(pid_t pid, int ms, int* status) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Smoke, RealProgramReachesTheMenuAndQuitsCleanly) {
  fs::path dir = MakeRunDir("smoke");
  fs::path audio = dir / "audio.raw";
  pid_t pid = Start(dir, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                          "SDL_DISKAUDIOFILE=" + audio.string(), "SDL_DISKAUDIODELAY=0"});
  ASSERT_GT(pid, 0);
  // The menu comes up a few milliseconds after start-up; give a slow machine time to load.
  int status = 0;
  bool endedEarly = WaitFor(pid, 2000, &status);
  if (endedEarly) {
    ADD_FAILURE() << "the program ended before it was asked to, status " << status << "\n"
                  << ReadText(dir / "vortane.log");
    return;
  }
  // SDL turns SIGTERM into its quit event, which the device delivers as WM_CLOSE.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  bool ended = WaitFor(pid, 10000, &status);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "no exit within 10 s of the quit request\n" << ReadText(dir / "vortane.log");
  }
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n"
                                 << ReadText(dir / "vortane.log");
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(dir / "vortane.log");
  // The sound system opened the disk device and played into it: the game ran with audio. The
  // undelayed driver writes as fast as it can, so the file goes at once.
  std::error_code ec;
  EXPECT_GT(fs::file_size(audio, ec), 0u) << ec.message();
  fs::remove(audio, ec);
  // The menu does not touch the high scores.
  EXPECT_FALSE(fs::exists(dir / "data" / "high.scr"));
}

}  // namespace
