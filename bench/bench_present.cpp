// The SDL device's present path on the display at hand (run it under X, e.g. Xvfb): how long
// the 86-step palette fade takes at the 60 Hz pace, and the processor time per frame for the
// fade (every row repainted through a new palette), for a scrolling page (every row changed)
// and for an unchanged page. VORTANE_PRESENT chooses the path as in the game.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/device/sdl.h"

namespace {

double Seconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Span {
  double wall = Seconds(CLOCK_MONOTONIC);
  double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  void Report(const char* what, int frames) const {
    std::printf("%-10s %5d frames  %7.3f s  %7.3f ms cpu per frame\n", what, frames,
                Seconds(CLOCK_MONOTONIC) - wall,
                (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) * 1000 / frames);
  }
};

}  // namespace

int main() {
  SdlDevice dev(true);
  if (!dev.Init()) {
    std::fprintf(stderr, "no display: %s\n", dev.Error());
    return 1;
  }
  std::vector<uint8_t> page(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) page[y * 640 + x] = static_cast<uint8_t>((x / 3) ^ (y / 2));
  }
  PALETTEENTRY full[256], pal[256];
  for (int i = 0; i < 256; ++i) {
    full[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7),
               0};
  }
  dev.Present(page.data(), 640, full, true);
  // Unchanged: the device ends its start-up (SDL learns of full screen) on such a frame.
  dev.Present(page.data(), 640, full, true);

  const int kSteps = 86;
  Span fade;
  for (int step = 0; step < kSteps; ++step) {
    for (int i = 0; i < 256; ++i) {
      pal[i] = {static_cast<uint8_t>(full[i].peRed * (kSteps - 1 - step) / (kSteps - 1)),
                static_cast<uint8_t>(full[i].peGreen * (kSteps - 1 - step) / (kSteps - 1)),
                static_cast<uint8_t>(full[i].peBlue * (kSteps - 1 - step) / (kSteps - 1)), 0};
    }
    dev.Present(page.data(), 640, pal, true);
  }
  fade.Report("fade", kSteps);

  const int kFrames = 240;
  Span scroll;
  std::vector<uint8_t> moved(page.size());
  for (int f = 0; f < kFrames; ++f) {
    int shift = f % 640;
    for (int y = 0; y < 480; ++y) {
      std::memcpy(&moved[y * 640], &page[y * 640 + shift], 640 - shift);
      std::memcpy(&moved[y * 640 + 640 - shift], &page[y * 640], shift);
    }
    dev.Present(moved.data(), 640, full, true);
  }
  scroll.Report("scrolling", kFrames);

  Span still;
  for (int f = 0; f < kFrames; ++f) dev.Present(moved.data(), 640, full, true);
  still.Report("unchanged", kFrames);
  return 0;
}
