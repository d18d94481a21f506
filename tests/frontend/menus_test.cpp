/*
 * Checks the menus from layout to effect. DrawMenu and DrawString are judged by single pixels of
 * the back buffer, MenuInput by how it uses up the key flags and moves MenuSelection, and
 * MenuChoose by the mode, picture or game state it leads to. CurrentMenu and MenuSelection are
 * shared globals: EnterMenu sets both, while the layout and key tests write them directly to reach
 * a given state.
 */
#include "frontend/menus.h"

#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "game/level.h"

namespace shelltest {
namespace {

class MenuTest : public ShellTest {
 protected:
  // The shell must be running before a picture can be shown, and the title picture is up before
  // the menu opens, as the tests expect to start on menu 0.
  void SetUp() override {
    ShellTest::SetUp();
    StartGameShell();
    ASSERT_EQ(ShowImageFile("data4.ruk", 0), 1);
    EnterMenu(0);
  }
  // Whether glyph c of the font has its top-left corner exactly at (x, y) in the back buffer.
  ::testing::AssertionResult GlyphAt(int32_t font, char c, int32_t x, int32_t y) {
    // A corner needs the glyph's colour at (x, y) and another colour to the left and above. At x =
    // 0 or y = 0 there is no such neighbour, so that check is left out.
    uint8_t want = FontColor(font, c - 32);
    if (Back(x, y) != want) {
      return ::testing::AssertionFailure() << "'" << c << "' not at " << x << "," << y;
    }
    if (x > 0 && Back(x - 1, y) == want) {
      return ::testing::AssertionFailure() << "'" << c << "' starts left of " << x;
    }
    if (y > 0 && Back(x, y - 1) == want) {
      return ::testing::AssertionFailure() << "'" << c << "' starts above " << y;
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(MenuTest, MenusAreCentredWithBracketsHalfACellOutsideTheHighlightedItem) {
  struct Case {
    int32_t menu, selection;
    int32_t titleX, titleY;
    std::vector<std::pair<int32_t, int32_t>> items;
    int32_t openX, closeX, markY;
  };
  // Cells are 32 pixels, so n characters start at 320 - 16 * n: "Start Game" has 10 and starts at
  // 160. The opening bracket is a cell and a half before the item (160 - 48 = 112), the closing
  // one half a cell after it (480 + 16 = 496). Title, empty row and items are centred on row 240:
  // four items take 6 * 32 = 192 rows, from 144 to 336.
  const Case cases[] = {
      {0, 0, 176, 144, {{160, 208}, {160, 240}, {208, 272}, {176, 304}}, 112, 496, 208},
      {0, 1, 176, 144, {{160, 208}, {160, 240}, {208, 272}, {176, 304}}, 112, 496, 240},
      {1, 0, 160, 176, {{80, 240}, {112, 272}}, 32, 576, 240},
      {1, 1, 160, 176, {{80, 240}, {112, 272}}, 64, 544, 272},
      {2, 0, 32, 176, {{240, 240}, {128, 272}}, 192, 416, 240},
      {2, 1, 32, 176, {{240, 240}, {128, 272}}, 80, 528, 272},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.menu << "/" << c.selection);
    CurrentMenu = c.menu;
    MenuSelection = c.selection;
    // Without clearing, glyphs of the case before could satisfy the checks.
    FillBack(0);
    DrawMenu();
    const MenuRecord& m = MenuTable[c.menu];
    EXPECT_TRUE(GlyphAt(1, m.Title[0], c.titleX, c.titleY));
    ASSERT_EQ(c.items.size(), static_cast<size_t>(m.ItemCount));
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_TRUE(GlyphAt(1, m.Items[i][0], c.items[i].first, c.items[i].second));
    }
    EXPECT_TRUE(GlyphAt(1, '[', c.openX, c.markY));
    EXPECT_TRUE(GlyphAt(1, ']', c.closeX, c.markY));
    EXPECT_EQ(Back(c.closeX + 32, c.markY), 0);  // nothing after the closing bracket
  }
}

TEST_F(MenuTest, DrawStringDrawsEveryByteOfTheFontAndSkipsTheRest) {
  FillBack(0);
  // Cells are 14 pixels wide, and a byte without a glyph still takes up its cell, so '{' lands at
  // 10 + 6 * 14 = 94. 0xC9 is negative where char is signed and must not end up as a glyph index.
  DrawString(10, 10, "A B~\x01\xC9{Cz", 0, 14);
  EXPECT_TRUE(GlyphAt(0, 'A', 10, 10));
  EXPECT_TRUE(GlyphAt(0, ' ', 24, 10));  // the space is a glyph like any other
  EXPECT_TRUE(GlyphAt(0, 'B', 38, 10));
  // Column x + 7 and row 17 lie inside the cell, where a wrongly drawn glyph would show.
  for (int32_t x : {52, 66, 80}) EXPECT_EQ(Back(x + 7, 17), 0) << x;  // "~", 0x01, 0xC9
  EXPECT_TRUE(GlyphAt(0, '{', 94, 10));
  EXPECT_TRUE(GlyphAt(0, 'C', 108, 10));
  EXPECT_EQ(Back(122 + 7, 17), 0);  // the small font has no "z"
}

TEST_F(MenuTest, UpAndDownWrapAndEachPressMovesOneStep) {
  struct Case {
    int32_t menu, start, down, up, want;
  };
  // Menu 0 has four items, the others two: down from 3 gives 0, up from 0 gives 3. With both keys
  // set the steps cancel out and the selection stays at 2.
  const Case cases[] = {
      {0, 3, 1, 0, 0}, {0, 0, 0, 1, 3}, {0, 1, 1, 0, 2},
      {1, 1, 1, 0, 0}, {2, 0, 0, 1, 1}, {0, 2, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.menu << ": " << c.start);
    CurrentMenu = c.menu;
    MenuSelection = c.start;
    InputFlags.KeyDown = c.down;
    InputFlags.KeyUp = c.up;
    MenuInput();
    EXPECT_EQ(MenuSelection, c.want);
    EXPECT_EQ(InputFlags.KeyDown, 0);
    EXPECT_EQ(InputFlags.KeyUp, 0);
    MenuInput();  // the flags were used up
    EXPECT_EQ(MenuSelection, c.want);
  }
}

TEST_F(MenuTest, ReturnChoosesOncePerPressAndMenusOpenOnTheirFirstItem) {
  MenuSelection = 3;  // "Exit Game"
  InputFlags.KeyReturn = 1;
  MenuInput();
  EXPECT_EQ(CurrentMenu, 1);
  EXPECT_EQ(MenuSelection, 0);
  EXPECT_EQ(InputFlags.KeyReturn, 0);
  MenuInput();  // Return still held, no new key-down: nothing
  EXPECT_EQ(CurrentMenu, 1);
  InputFlags.KeyDown = 1;
  MenuInput();
  InputFlags.KeyReturn = 1;  // "I wanna stay!"
  MenuInput();
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(MenuSelection, 0);  // "Start Game", not the "Exit Game" chosen before
  EXPECT_EQ(GameMode, ModeMenu);
}

TEST_F(MenuTest, StillScreenItemsShowTheirPictures) {
  struct Case {
    int32_t item;
    const char* remove;
    uint8_t colour;
  };
  // The case that removes a file must come last, since the file is not put back. The still mode is
  // entered even then, with the error pending.
  const Case cases[] = {{1, nullptr, TableColor}, {2, nullptr, CreditsColor}, {2, "data22.ruk", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    if (c.remove != nullptr) std::remove(c.remove);
    EnterMenu(0);
    MenuSelection = c.item;
    MenuChoose();
    EXPECT_EQ(GameMode, ModeStill);
    EXPECT_EQ(dev.LatestPage()[2 * 640 + 2], c.colour);
    EXPECT_EQ(FatalPending, c.remove != nullptr ? 1 : 0);
    if (c.remove != nullptr) {
      EXPECT_STREQ(FatalText, "File Missing!");
    }
  }
}

TEST_F(MenuTest, InGameMenuResumesOrReturnsToTheTitle) {
  EnterMenu(2);
  MenuSelection = 1;  // "No way, man!"
  MenuChoose();
  EXPECT_EQ(GameMode, ModePlay);

  EnterMenu(2);
  MenuSelection = 0;  // "Yeah!"
  MenuChoose();
  EXPECT_EQ(GameMode, ModeMenu);
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_EQ(dev.LatestPage()[2 * 640 + 2], TitleColor);
  EXPECT_EQ(dev.LatestPalette()[200].peRed, 200);  // the title's own colours are back
  EXPECT_EQ(FatalPending, 0);
}

TEST_F(MenuTest, LeavingFadesToBlackAndClosesTheWindowWithoutABox) {
  EnterMenu(1);
  MenuSelection = 0;  // "I'm outta here!"
  MenuChoose();
  for (const PALETTEENTRY& e : dev.LatestPalette()) {
    ASSERT_EQ(e.peRed | e.peGreen | e.peBlue, 0);
  }
  // The handle is kept so that the later check asks about this same window, whatever closing does
  // to DisplayState.
  HWND window = DisplayState.Window;
  // Choosing the item does not destroy the window at once; that happens when the messages are
  // handled.
  EXPECT_TRUE(IsWindow(window));
  DrainMessages();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(quitSeen);
  EXPECT_TRUE(dev.MessageBoxes().empty());
}

TEST_F(MenuTest, StartGameHoldsGetReadyThenStartsAFreshGame) {
  // Leftovers of an earlier game, all different from the starting values, so the checks below show
  // a real reset.
  Score = 5000;
  Lives = 1;
  Level = 2;
  uint64_t presents = dev.PresentCount();
  MenuSelection = 0;
  MenuChoose();
  EXPECT_EQ(GameMode, ModePlay);
  EXPECT_EQ(Level, 1);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(Lives, 3);
  // "Get Ready" is held by flipping the page, at least 15 times, before the choice returns.
  EXPECT_GE(dev.PresentCount(), presents + 15);
}

}  // namespace
}  // namespace shelltest
