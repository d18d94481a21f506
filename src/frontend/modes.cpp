#include "frontend/modes.h"

#include "frontend/highscores.h"
#include "frontend/menus.h"
#include "frontend/still.h"
#include "game/hud.h"
#include "game/objects.h"
#include "game/player.h"
#include "shell/wndproc.h"
#include "video/background.h"
#include "video/display.h"
#include "video/sprites.h"

int32_t GameMode = ModeStill;
int32_t InFrame = 0;
FrameTraceFn FrameTrace = nullptr;

void EnterMenu(int32_t n) {
  GameMode = ModeMenu;
  CurrentMenu = n;
  MenuSelection = MenuTable[n].InitialItem;
  // The press that led here must not also choose an item.
  InputFlags.KeyReturn = 0;
}

namespace {

void DrawObject(const GameObject& object) {
  int32_t sx = WorldToScreenX(object.X, 0);
  int32_t sy = WorldToScreenY(object.Y, 0);
  const ImageRect& frame = SpriteFrame[object.Frame];
  int32_t w = frame.Right - frame.Left;
  int32_t h = frame.Bottom - frame.Top;
  if (sx >= 0 && sy >= 0 && sx <= ViewWidth - w && sy <= ViewHeight - h) {
    DrawFrame(object.Frame, sx, sy);
  } else if (sx > -w && sy > -h && sx < ViewWidth && sy < ViewHeight) {
    DrawFrameClipped(object.Frame, sx, sy, 0);
  }
}

}  // namespace

void PlayFrame() {
  CameraRequest = 0;

  // Objects created during the pass in a later slot act in this same frame.
  for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
    if (ObjectTable[slot].InUse == 1) ObjectTable[slot].Update(slot);
  }

  if (CameraRequest == 1) {
    ScrollBkg(0, ScrollStep, 0);
    SetBkgY(0, CameraY);
  }

  // The update pass may have ended the game: draw nothing, remove nothing, flip nothing.
  if (GameMode != ModePlay) return;

  DrawBkg();

  for (int32_t layer = 0; layer < LayerCount; ++layer) {
    for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
      const GameObject& object = ObjectTable[slot];
      if (object.InUse != 1 || object.Layer != layer) continue;
      if (object.Kind == KindPlayer && Dying == 1) continue;
      DrawObject(object);
    }
  }

  DrawMessages();
  DrawRadar();
  DrawScore();

  // Objects that died this frame were still drawn once.
  for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
    if (ObjectTable[slot].Dead == 1) RemoveObject(slot);
  }

  FlipPage();
}

void RunFrame() {
  // A frame is never nested in another.
  if (InFrame != 0) return;
  InFrame = 1;
  switch (GameMode) {
    case ModeStill:
      StillFrame();
      break;
    case ModePlay:
      PlayFrame();
      break;
    case ModeMenu:
      MenuFrame();
      break;
    case ModeNameEntry:
      NameEntryFrame();
      break;
    default:
      break;
  }
  InFrame = 0;
  if (FrameTrace != nullptr) FrameTrace();
}
