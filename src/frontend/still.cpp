#include "frontend/still.h"

#include "frontend/modes.h"
#include "shell/wndproc.h"
#include "video/display.h"

int32_t StillLatch = 0;

void StillFrame() {
  int32_t held =
      InputFlags.KeyShift | InputFlags.KeyReturn | InputFlags.KeySpace | InputFlags.KeyAlt;
  // A key already held when the screen came up must be released first.
  if (held == 0) StillLatch = 1;
  if (held != 0 && StillLatch == 1) {
    StillLatch = 0;
    if (ShowImageFile("data4.ruk", 0) == 0) FatalError("File Missing!");
    EnterMenu(0);
    GameMode = ModeMenu;
  }
}
