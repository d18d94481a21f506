// The real program on SDL's dummy video driver and its disk audio driver: it starts in a folder
// with the data files, reaches the main menu, and ends cleanly when asked to quit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Reads and drops whatever arrives at a named pipe until told to stop: the disk audio driver
// without its pacing writes as fast as it can, so its output goes through a pipe, not a file.
class PipeDrain {
 public:
  explicit PipeDrain(const fs::path& fifo) {
    fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~PipeDrain() { Stop(); }
  bool Open() const { return fd_ >= 0; }
  uint64_t Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return bytes_;
  }

 private:
  void Run() {
    char buffer[65536];
    while (!stop_) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        bytes_ += static_cast<uint64_t>(n);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> bytes_{0};
  std::thread thread_;
};

TEST(Smoke, RealProgramReachesTheMenuAndQuitsCleanly) {
  fs::path dir = MakeRunDir("smoke");
  fs::path audio = dir / "audio.fifo";
  ASSERT_EQ(mkfifo(audio.c_str(), 0600), 0) << std::strerror(errno);
  PipeDrain drain(audio);
  ASSERT_TRUE(drain.Open());
  pid_t pid = Start(dir, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                          "SDL_DISKAUDIOFILE=" + audio.string(), "SDL_DISKAUDIODELAY=0",
                          // The player's own folders stay out of it.
                          "XDG_DATA_HOME=" + (dir / "xdg-data").string(),
                          "XDG_CONFIG_HOME=" + (dir / "xdg-config").string()});
  ASSERT_GT(pid, 0);
  // The menu comes up a few milliseconds after start-up; give a slow machine time to load. A
  // failed start-up would end the program by itself.
  int status = 0;
  if (WaitFor(pid, 1500, &status)) {
    FAIL() << "the program ended before it was asked to, status " << status << "\n"
           << ReadText(dir / "vortane.log");
  }
  // SDL turns SIGTERM into its quit event, which the device delivers as WM_CLOSE.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  if (!WaitFor(pid, 10000, &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "no exit within 10 s of the quit request\n" << ReadText(dir / "vortane.log");
  }
  uint64_t audioBytes = drain.Stop();
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n"
                                 << ReadText(dir / "vortane.log");
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(dir / "vortane.log");
  // The sound system opened the disk device and the mixer fed it: the game ran with audio.
  EXPECT_GT(audioBytes, 0u);
  // The menu does not touch the high scores.
  EXPECT_FALSE(fs::exists(dir / "data" / "high.scr"));
}

}  // namespace
