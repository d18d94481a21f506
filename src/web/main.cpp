// The game in a web browser. The page puts the data files into /game (the music arriving while
// the game runs), keeps the player's file (high.scr) in IndexedDB and starts the
// program on the first key press, click, touch or pad button, with "--tick N" when it wants a
// given start tick (the game is then the same, frame for frame, as
// the replay tool's run with "--ticks N" and the same input).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "embedded_resources.h"
#include "frontend/highscores.h"
#include "frontend/modes.h"
#include "platform/locations.h"
#include "shell/main_loop.h"
#include "web/page_files.h"
#include "web/web_device.h"

// The page's side (library.js).
extern "C" {
void vortane_page_ended(int code);
}

namespace {

constexpr const char* kDataDir = "/game";

long gFrames = 0;
long gHoldAt = -1;  // the frame after which the game waits, for tests
bool gHeld = false;

void OnFrame() {
  ++gFrames;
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
// What the game is doing (ModePlay, ModeNameEntry, ...), for the touch controls.
EMSCRIPTEN_KEEPALIVE int vortane_game_mode() {
  return GameMode;
}
// The game's merge of two high-score tables (380-byte images), for the page's import.
EMSCRIPTEN_KEEPALIVE int vortane_merge_scores(const uint8_t* base, const uint8_t* mine,
                                              const uint8_t* theirs, uint8_t* out) {
  return MergeHighScoreImages(base, mine, theirs, out) ? 1 : 0;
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
  at.report = true;
  SetFileLocations(at);
  static PageUserFiles pageFiles;
  SetUserFileIo(&pageFiles);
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
  vortane_page_ended(code);
  return code;
}
