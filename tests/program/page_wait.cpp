// Waits, for the program tests, until the real program shows a given page (a PNG the replay tool
// took), so a test goes on the moment the menu is up instead of after a guessed pause.
//   page_wait frames DIR PAGE.png SECONDS   the frames SDL's dummy driver saves in DIR
//   page_wait window ID PAGE.png SECONDS    an X window's contents ($DISPLAY)
// Exit code 0 once a frame is the page, 1 when the time ran out (saying how close it came), 2 for
// a bad command line or an unreadable page.
#ifdef VORTANE_PAGE_WAIT_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "scenario_support.h"

namespace {

using namespace scenario;
using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The page as the window shows it: at its own size, or scaled to the largest 4:3 area that fits,
// centred. Each page pixel is read at the middle of the area it covers, which is the same pixel
// for any nearest-pixel scaling.
int64_t DifferenceFromPage(const Image& shown, const Image& page) {
  if (shown.Width == page.Width && shown.Height == page.Height) {
    return DifferentPixels(shown, page);
  }
  const int64_t w =
      std::min<int64_t>(shown.Width, int64_t{shown.Height} * page.Width / page.Height);
  const int64_t h = w * page.Height / page.Width;
  if (w < page.Width || h < page.Height) return -1;
  const int64_t left = (shown.Width - w) / 2;
  const int64_t top = (shown.Height - h) / 2;
  int64_t differ = 0;
  for (int y = 0; y < page.Height; ++y) {
    const int sy = static_cast<int>(top + (2 * y + 1) * h / (2 * page.Height));
    for (int x = 0; x < page.Width; ++x) {
      const int sx = static_cast<int>(left + (2 * x + 1) * w / (2 * page.Width));
      if (shown.At(sx, sy) != page.At(x, y)) ++differ;
    }
  }
  return differ;
}

// Looks at each saved frame once, oldest first, and removes it: the folder never fills up.
std::optional<int64_t> NextSavedFrames(const fs::path& dir, const Image& page, bool* shown) {
  std::optional<int64_t> last;
  for (const fs::path& frame : SavedFrames(dir)) {
    Image image;
    if (!ReadSavedFrame(frame, image)) break;  // still being written
    last = DifferenceFromPage(image, page);
    std::error_code ec;
    fs::remove(frame, ec);
    if (*last == 0) {
      *shown = true;
      break;
    }
  }
  return last;
}

#ifdef VORTANE_PAGE_WAIT_X11
// Reads the window's contents; nothing while it is not mapped or not there.
std::optional<Image> GrabWindow(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  XImage* x = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!x) return std::nullopt;
  Image image;
  image.Width = attributes.width;
  image.Height = attributes.height;
  image.Rgb.resize(static_cast<size_t>(image.Width) * image.Height * 3);
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  for (int y = 0; y < image.Height; ++y) {
    for (int x0 = 0; x0 < image.Width; ++x0) {
      const unsigned long p = XGetPixel(x, x0, y);
      uint8_t* out = &image.Rgb[(static_cast<size_t>(y) * image.Width + x0) * 3];
      out[0] = channel(p, x->red_mask);
      out[1] = channel(p, x->green_mask);
      out[2] = channel(p, x->blue_mask);
    }
  }
  XDestroyImage(x);
  return image;
}
#endif

int Usage() {
  std::fprintf(stderr,
               "usage: page_wait frames DIR PAGE.png SECONDS | window ID PAGE.png SECONDS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Usage();
  const std::string mode = argv[1];
  Image page;
  if (!ReadPng(argv[3], page)) {
    std::fprintf(stderr, "page_wait: cannot read %s\n", argv[3]);
    return 2;
  }
  const auto deadline = Clock::now() + std::chrono::duration<double>(std::atof(argv[4]));
#ifdef VORTANE_PAGE_WAIT_X11
  // Closed on every way out: the sanitizer build counts a connection left open as a leak.
  std::unique_ptr<Display, int (*)(Display*)> connection(nullptr, XCloseDisplay);
  Display* display = nullptr;
  Window window = 0;
  if (mode == "window") {
    connection.reset(XOpenDisplay(nullptr));
    display = connection.get();
    window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    if (!display || !window) return Usage();
    // A window that goes away is simply not the page.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
#endif
  if (mode != "frames" && mode != "window") return Usage();
  std::optional<int64_t> last;
  bool shown = false;
  while (!shown && Clock::now() < deadline) {
    if (mode == "frames") {
      if (auto d = NextSavedFrames(argv[2], page, &shown)) last = d;
    } else {
#ifdef VORTANE_PAGE_WAIT_X11
      if (std::optional<Image> image = GrabWindow(display, window)) {
        last = DifferenceFromPage(*image, page);
        shown = *last == 0;
      }
#else
      std::fprintf(stderr, "page_wait: built without X11\n");
      return 2;
#endif
    }
    if (!shown) std::this_thread::sleep_for(kPollInterval);
  }
  if (shown) return 0;
  if (last) {
    std::fprintf(stderr, "page_wait: %s never showed; the last frame differed in %lld pixels%s\n",
                 argv[3], static_cast<long long>(*last), *last < 0 ? " (another shape)" : "");
  } else {
    std::fprintf(stderr, "page_wait: %s never showed; no frame came\n", argv[3]);
  }
  return 1;
}
