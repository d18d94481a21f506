// The xrender path on an X server of the test's own (Xvfb): what reaches the window is, pixel
// for pixel, what the surface path puts there.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/device/sdl.h"

int CountWrong(const std::vector<uint32_t>& px, int w, int h, int scale,
               const std::vector<uint8_t>& page, const PALETTEENTRY* pal, const std::string& what,
               bool report);

namespace {

// Xvfb on a display number nobody uses (it picks one and tells it through a pipe).
// -noreset: a server resets when its last client leaves, as between two devices here, and
// under load refuses the next connection while it does ("x11 not available").
class OwnXServer {
 public:
  explicit OwnXServer(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen,
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char buf[32] = {};
    if (pid_ > 0 && poll(&p, 1, 20000) == 1) {
      ssize_t n = read(fds[0], buf, sizeof(buf) - 1);
      if (n > 1) display_ = ":" + std::string(buf, static_cast<size_t>(n - 1));
    }
    close(fds[0]);
    // Told its number, a loaded machine's server may still refuse a connection for a while.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!display_.empty()) {
      if (::Display* d = XOpenDisplay(display_.c_str())) {
        XCloseDisplay(d);
        break;
      }
      if (std::chrono::steady_clock::now() > until) display_.clear();
      usleep(20000);
    }
  }
  ~OwnXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// What the X server shows in the device's window, read back from the server.
bool WindowPixels(SdlDevice* dev, std::vector<uint32_t>* px, int* w, int* h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(dev->Window(), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  auto* previous = XSetErrorHandler(IgnoreXError);  // not yet mapped: no picture, not an exit
  XWindowAttributes wa;
  XImage* image = nullptr;
  if (XGetWindowAttributes(d, info.info.x11.window, &wa) != 0 && wa.map_state == IsViewable) {
    image = XGetImage(d, info.info.x11.window, 0, 0, static_cast<unsigned>(wa.width),
                      static_cast<unsigned>(wa.height), AllPlanes, ZPixmap);
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  if (image == nullptr) return false;
  *w = wa.width;
  *h = wa.height;
  px->resize(static_cast<size_t>(*w) * *h);
  for (int y = 0; y < *h; ++y) {
    for (int x = 0; x < *w; ++x) {
      (*px)[static_cast<size_t>(y) * *w + x] = static_cast<uint32_t>(XGetPixel(image, x, y));
    }
  }
  XDestroyImage(image);
  return true;
}

// Sets a variable for the test's time, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = getenv(name);
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    setenv(name, value.c_str(), 1);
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

// A whole scale in a window and the 4:3 fit on a 1920 x 1080 screen (pillarboxed 1440 x 1080):
// the first frame, once the window is up; some rows; the palette. Each path's window must show
// the page exactly, and the two paths' windows must be the same.
TEST(SdlXrender, WindowShowsWhatTheSurfacePathShows) {
  OwnXServer server("1920x1080x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.Display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  struct Case {
    bool fullscreen;
    int scale;
  };
  for (Case c : {Case{false, 2}, Case{true, SdlDevice::kScaleFit}}) {
    std::vector<std::vector<uint32_t>> shown[2];
    for (int path = 0; path < 2; ++path) {
      const char* name = path == 0 ? "surface" : "xrender";
      ScopedEnv force("VORTANE_PRESENT", name);
      std::string what = std::string(name) + (c.fullscreen ? " full screen" : " window");
      SdlOptions options;
      options.fullscreen = c.fullscreen;
      options.scale = c.scale;
      options.sound = false;
      SdlDevice dev(options);
      ASSERT_TRUE(dev.Init()) << dev.Error();
      ASSERT_STREQ(dev.PresentPath(), name);
      std::mt19937 rng(9);
      std::vector<uint8_t> page(640 * 480);
      for (auto& p : page) p = static_cast<uint8_t>(rng());
      PALETTEENTRY pal[256];
      for (auto& e : pal) {
        e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
             0};
      }
      std::vector<uint32_t> px;
      int w = 0, h = 0;
      // Until the window is up at its size and shows the first frame.
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      bool up = false;
      while (!up && std::chrono::steady_clock::now() < until) {
        DeviceEvent ev;
        while (dev.PollEvent(&ev)) {
        }
        dev.Present(page.data(), 640, pal, false);
        up = WindowPixels(&dev, &px, &w, &h) && (!c.fullscreen || w == 1920) &&
             CountWrong(px, w, h, dev.Scale(), page, pal, what, false) == 0;
        if (!up) SDL_Delay(10);  // between looks
      }
      ASSERT_TRUE(up) << what << ": the first frame never showed (" << w << "x" << h << ")";
      shown[path].push_back(px);
      for (int y = 100; y < 140; ++y) page[y * 640 + 320] ^= 0x55;
      page[479 * 640 + 639] ^= 1;
      dev.Present(page.data(), 640, pal, false);
      ASSERT_TRUE(WindowPixels(&dev, &px, &w, &h));
      CountWrong(px, w, h, dev.Scale(), page, pal, what + ", some rows", true);
      shown[path].push_back(px);
      pal[page[0]].peGreen ^= 0xFF;
      dev.Present(page.data(), 640, pal, false);
      ASSERT_TRUE(WindowPixels(&dev, &px, &w, &h));
      CountWrong(px, w, h, dev.Scale(), page, pal, what + ", palette", true);
      shown[path].push_back(px);
    }
    for (size_t i = 0; i < shown[0].size(); ++i) {
      EXPECT_TRUE(shown[0][i] == shown[1][i]) << "frame " << i << (c.fullscreen ? " full" : "");
    }
  }
}

// A window size the server's stepping cannot match (1036 x 777) is drawn by the processor into
// the window's surface, and a size it can match again goes back to the server: both exact,
// rows that change afterwards too.
TEST(SdlXrender, SizesTheServerCannotScaleToAreStillExact) {
  OwnXServer server("1920x1080x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ScopedEnv display("DISPLAY", server.Display());
  ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  ScopedEnv force("VORTANE_PRESENT", "xrender");
  SdlOptions options;
  options.fullscreen = false;
  options.scale = 2;
  options.sound = false;
  SdlDevice dev(options);
  ASSERT_TRUE(dev.Init()) << dev.Error();
  ASSERT_STREQ(dev.PresentPath(), "xrender");
  std::mt19937 rng(3);
  std::vector<uint8_t> page(640 * 480);
  for (auto& p : page) p = static_cast<uint8_t>(rng());
  PALETTEENTRY pal[256];
  for (auto& e : pal) {
    e = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 0};
  }
  for (auto [w, h] : {std::pair{1036, 777}, std::pair{1280, 960}}) {
    std::string what = std::to_string(w) + "x" + std::to_string(h);
    SDL_SetWindowSize(dev.Window(), w, h);
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < until) {
      DeviceEvent ev;
      while (dev.PollEvent(&ev)) {
      }
      dev.Present(page.data(), 640, pal, false);
      up = WindowPixels(&dev, &px, &pw, &ph) && pw == w && ph == h &&
           CountWrong(px, pw, ph, dev.Scale(), page, pal, what, false) == 0;
      if (!up) SDL_Delay(10);  // between looks
    }
    ASSERT_TRUE(up) << what << " never showed the page (" << pw << "x" << ph << ")";
    for (int y = 200; y < 210; ++y) page[y * 640 + 10] ^= 0x0F;
    dev.Present(page.data(), 640, pal, false);
    ASSERT_TRUE(WindowPixels(&dev, &px, &pw, &ph));
    CountWrong(px, pw, ph, dev.Scale(), page, pal, what + ", some rows", true);
  }
}

}  // namespace
