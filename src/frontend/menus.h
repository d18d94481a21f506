#pragma once
#include <cstdint>

struct MenuRecord {
  int32_t ItemCount;      // 1..10
  int32_t Font;           // font of every text of the menu
  int32_t Spacing;        // pixels between character origins, and the line height
  const char* Items[10];  // only the first ItemCount are used
  const char* Title;
  int32_t InitialItem;  // highlighted when the menu is opened
};

constexpr int32_t MenuCount = 3;
extern MenuRecord MenuTable[MenuCount];

extern int32_t CurrentMenu;    // the menu shown
extern int32_t MenuSelection;  // the highlighted item, 0..ItemCount-1

void InitMenus();
void MenuFrame();
void DrawMenu();
void MenuInput();
void MenuChoose();

// Draws text with its first character's top-left at (x, y), one glyph per byte, advancing x by
// spacing. A byte without a glyph in the font draws nothing.
void DrawString(int32_t x, int32_t y, const char* text, int32_t font, int32_t spacing);
