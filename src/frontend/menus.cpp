/*
 * Draws the menus and acts on the choices made in them. MenuFrame paints the saved screen with the
 * menu over it, flips, and then lets MenuInput turn key flags into a new MenuSelection or a call
 * of MenuChoose. CurrentMenu and MenuSelection are the shared state: they index MenuTable and its
 * items, so InitMenus must fill the table before the first frame.
 */
#include "frontend/menus.h"

#include <cstring>

#include "frontend/highscores.h"
#include "frontend/modes.h"
#include "game/hud.h"
#include "game/level.h"
#include "platform/window.h"
#include "shell/wndproc.h"
#include "video/display.h"
#include "video/fade.h"
#include "video/sprites.h"

MenuRecord MenuTable[MenuCount] = {};
int32_t CurrentMenu = 0;
int32_t MenuSelection = 0;

void InitMenus() {
  // Positions carry meaning: MenuChoose tests the menu and item numbers, so moving an entry here
  // needs the same move there. ItemCount must match Items, as MenuInput wraps by it.
  MenuTable[0] = {.ItemCount = 4,
                  .Font = 1,
                  .Spacing = 32,
                  .Items = {"Start Game", "Highscores", "Credits", "Exit Game"},
                  .Title = "Main Menu",
                  .InitialItem = 0};
  MenuTable[1] = {.ItemCount = 2,
                  .Font = 1,
                  .Spacing = 32,
                  .Items = {"I'm outta here!", "I wanna stay!"},
                  .Title = "Exit Game?",
                  .InitialItem = 0};
  MenuTable[2] = {.ItemCount = 2,
                  .Font = 1,
                  .Spacing = 32,
                  .Items = {"Yeah!", "No way, man!"},
                  .Title = "Exit to Main Menu?",
                  .InitialItem = 0};
}

void DrawString(int32_t x, int32_t y, const char* text, int32_t font, int32_t spacing) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    int32_t glyph = static_cast<int32_t>(*c) - 32;
    // A byte outside the font (say from a damaged high-score name) draws nothing.
    if (glyph >= 0 && glyph < GlyphsPerFont) DrawGlyph(font, glyph, x, y);
    // Skipped bytes still take a cell, so a text is strlen times spacing wide, as DrawMenu's
    // centring assumes.
    x += spacing;
  }
}

void DrawMenu() {
  const MenuRecord& m = MenuTable[CurrentMenu];
  int32_t sp = m.Spacing;
  int32_t n = m.ItemCount;
  // Title, an empty row and the items make n + 2 rows. For the main menu, 4 items at 32, top is
  // (480 - 192) / 2 = 144 and the first item stands at 208.
  int32_t top = (480 - (n + 2) * sp) / 2;
  DrawString((640 - static_cast<int32_t>(std::strlen(m.Title)) * sp) / 2, top, m.Title, m.Font, sp);
  for (int32_t i = 0; i < n; ++i) {
    int32_t len = static_cast<int32_t>(std::strlen(m.Items[i]));
    DrawString((640 - len * sp) / 2, top + (i + 2) * sp, m.Items[i], m.Font, sp);
  }
  // The brackets stand half a cell outside the highlighted item on each side.
  int32_t s = MenuSelection;
  int32_t len = static_cast<int32_t>(std::strlen(m.Items[s]));
  // "Start Game" is 10 cells and runs from x 160 to 480; its brackets start at 112 and 496, each
  // 16 pixels clear of it.
  int32_t x0 = (640 - (len + 3) * sp) / 2;
  int32_t y = top + (s + 2) * sp;
  DrawString(x0, y, "[", m.Font, sp);
  DrawString(x0 + (len + 2) * sp, y, "]", m.Font, sp);
}

void MenuChoose() {
  if (CurrentMenu == 0) {
    switch (MenuSelection) {
      case 0:
        FadeOut();
        ClearScreen();
        RestorePalette();
        BigMessage("Get Ready!");
        // Hold the finished message for 15 page flips.
        for (int32_t i = 0; i < 15; ++i) {
          DrawSavedScreen();
          FlipPage();
        }
        StartGame();
        break;
      case 1:
        ShowHighScores();
        // ShowHighScores leaves the mode alone, so it is set here.
        GameMode = ModeStill;
        break;
      case 2:
        if (ShowImageFile("data22.ruk", 0) == 0) FatalError("File Missing!");
        GameMode = ModeStill;
        break;
      case 3:
        EnterMenu(1);
        break;
      default:
        break;
    }
  } else if (CurrentMenu == 1) {
    if (MenuSelection == 0) {
      FadeOut();
      // Posted, not sent: the call returns at once and the close is handled when the message is
      // taken from the queue.
      PostMessageA(DisplayState.Window, WM_CLOSE, 0, 0);
    } else if (MenuSelection == 1) {
      EnterMenu(0);
    }
  } else if (CurrentMenu == 2) {
    if (MenuSelection == 0) {
      FadeOut();
      if (ShowImageFile("data4.ruk", 0) == 0) FatalError("File Missing!");
      EnterMenu(0);
    } else if (MenuSelection == 1) {
      // The game resumes from the frame at which Escape was pressed.
      GameMode = ModePlay;
    }
  }
}

// Moving through and choosing in a menu make no sound (NOT-BUGS.md).
void MenuInput() {
  int32_t count = MenuTable[CurrentMenu].ItemCount;
  if (InputFlags.KeyDown == 1) {
    InputFlags.KeyDown = 0;
    MenuSelection += 1;
    if (MenuSelection == count) MenuSelection = 0;
  }
  if (InputFlags.KeyUp == 1) {
    InputFlags.KeyUp = 0;
    MenuSelection -= 1;
    if (MenuSelection < 0) MenuSelection = count - 1;
  }
  // Return comes after the arrows, so it chooses the item they have just moved to.
  if (InputFlags.KeyReturn == 1) {
    InputFlags.KeyReturn = 0;
    MenuChoose();
  }
}

void MenuFrame() {
  DrawSavedScreen();
  DrawMenu();
  FlipPage();
  // A key's effect shows in the next frame's picture.
  MenuInput();
}
