// The real program on SDL's dummy video driver and its disk audio driver: it starts in a folder
// of its own with the data files elsewhere, puts the main menu on the screen exactly as the
// headless runs draw it, and ends cleanly when asked to quit.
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

// Starts the program in cwd with the arguments and environment given; returns its pid.
pid_t Start(const fs::path& cwd, const fs::path& log, const std::vector<std::string>& args,
            const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv = {const_cast<char*>(VORTANE_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VORTANE_BIN, argv.data());
    _exit(127);
  }
  return pid;
}

// Waits up to ms for the child; true with its status when it ended.
bool WaitFor(pid_t pid, int ms, int* status) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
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

TEST(Smoke, RealProgramShowsTheMainMenuAndQuitsCleanly) {
  fs::path dir = MakeRunDir("smoke");
  // The main menu as the headless device draws it; it stands still once drawn.
  ASSERT_EQ(RunReplay(dir, "at 1000 shot menu.png\nat 1100 quit\n", {}), 0)
      << ReadText(dir / "replay.log");
  Image menu;
  ASSERT_TRUE(ReadPng(dir / "menu.png", menu));

  fs::path frames = dir / "frames";  // the program's current folder, where the frames go
  fs::create_directories(frames);
  fs::path audio = dir / "audio.fifo";
  ASSERT_EQ(mkfifo(audio.c_str(), 0600), 0) << std::strerror(errno);
  PipeDrain drain(audio);
  ASSERT_TRUE(drain.Open());
  const fs::path log = dir / "vortane.log";
  // A window at the page's own size: the dummy driver gives a full screen no focus, and without
  // it the game waits, as it should, for the player to come back.
  pid_t pid =
      Start(frames, log, {"--window", "--scale", "1", "--data", (dir / "data").string()},
            {"SDL_VIDEODRIVER=dummy", "SDL_VIDEO_DUMMY_SAVE_FRAMES=1", "SDL_AUDIODRIVER=disk",
             "SDL_DISKAUDIOFILE=" + audio.string(), "SDL_DISKAUDIODELAY=0",
             // The player's own folders stay out of it.
             "XDG_DATA_HOME=" + (dir / "xdg-data").string(),
             "XDG_CONFIG_HOME=" + (dir / "xdg-config").string()});
  ASSERT_GT(pid, 0);

  // Every frame presented is saved; look at each as it comes until the menu shows, dropping the
  // ones seen. A slow machine gets a generous deadline; a failed start-up ends the program.
  int status = 0;
  bool shown = false;
  int64_t lastDifference = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      FAIL() << "the program ended before it was asked to, status " << status << "\n"
             << ReadText(log);
    }
    std::vector<fs::path> saved = SavedFrames(frames);
    for (const fs::path& frame : saved) {
      Image shot;
      if (!ReadSavedFrame(frame, shot)) break;  // still being written
      lastDifference = DifferentPixels(shot, menu);
      shown = lastDifference == 0;
      fs::remove(frame);
      if (shown) break;
    }
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(shown) << "no frame showed the main menu; the last differed in " << lastDifference
                     << " pixels (-1: another size, or none)\n"
                     << ReadText(log);

  // SDL turns SIGTERM into its quit event, which the device delivers as WM_CLOSE.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  if (!WaitFor(pid, 10000, &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "no exit within 10 s of the quit request\n" << ReadText(log);
  }
  uint64_t audioBytes = drain.Stop();
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << ReadText(log);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(log);
  // The sound system opened the disk device and the mixer fed it: the game ran with audio.
  EXPECT_GT(audioBytes, 0u);
  // The menu does not touch the high scores.
  EXPECT_FALSE(fs::exists(dir / "xdg-data" / "vortane" / "high.scr"));
  EXPECT_FALSE(fs::exists(dir / "data" / "high.scr"));
  fs::remove_all(frames);
}

}  // namespace
