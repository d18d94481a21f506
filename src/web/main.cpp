// The game in a web browser. The page preloads the data files into /game, keeps the player's
// files (high.scr) in IndexedDB under /save and starts the program on the first key press or click,
// with
// "--tick N" when it wants a given start tick (the game is then the same, frame for frame, as
// the replay tool's run with "--ticks N" and the same input).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "embedded_resources.h"
#include "frontend/modes.h"
#include "platform/locations.h"
#include "shell/main_loop.h"
#include "web/web_device.h"

// The page's side (library.js).
extern "C" {
void vortane_page_saved();
void vortane_page_ended(int code);
}

namespace {

constexpr const char* kDataDir = "/game";
constexpr const char* kUserDir = "/save";
constexpr const char* kScoreFile = "/save/high.scr";

long gFrames = 0;
long gHoldAt = -1;  // the frame after which the game waits, for tests
bool gHeld = false;
std::string gSaved;  // the table as last put in IndexedDB

std::string ReadWhole(const char* path) {
  std::string bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// A table the game has saved goes to IndexedDB at once, so that it outlives the page.
void KeepScores() {
  std::string now = ReadWhole(kScoreFile);
  if (now.empty() || now == gSaved) return;
  gSaved = now;
  vortane_page_saved();
}

void OnFrame() {
  ++gFrames;
  KeepScores();
  if (gFrames == gHoldAt) {
    gHeld = true;
    while (gHeld) emscripten_sleep(4);
  }
}

}  // namespace

// Hooks for the page's tests: hold the game right after a given frame (input sent while held
// reaches the game before the next frame), read the frame count, let the game go on.
extern "C" {
EMSCRIPTEN_KEEPALIVE long vortane_frames() {
  return gFrames;
}
EMSCRIPTEN_KEEPALIVE void vortane_hold_at(long frame) {
  gHoldAt = frame;
}
EMSCRIPTEN_KEEPALIVE int vortane_held() {
  return gHeld ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void vortane_release() {
  gHeld = false;
}
}

int main(int argc, char** argv) {
  uint32_t tick = static_cast<uint32_t>(emscripten_get_now());
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--tick") == 0)
      tick = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
  }
  FileLocations at;
  at.dataDirs.push_back(kDataDir);
  at.userDir = kUserDir;
  at.report = true;
  SetFileLocations(at);
  gSaved = ReadWhole(kScoreFile);  // the table kept from an earlier visit
  // The page goes straight into the canvas's pixels at its own size, the stylesheet scales it:
  // no WebGL in between.
  setenv("VORTANE_PRESENT", "surface", 0);
  WebDevice device(tick);
  if (!device.Init()) {
    std::fprintf(stderr, "vortane: cannot open the display: %s\n", device.Error());
    return 1;
  }
  SetDevice(&device);
  RegisterEmbeddedResources();
  FrameTrace = OnFrame;
  int code = WinMain(nullptr, nullptr, nullptr, 1);
  FrameTrace = nullptr;
  KeepScores();
  vortane_page_ended(code);
  return code;
}
