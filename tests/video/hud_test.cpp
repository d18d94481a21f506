// The HUD: message lines, score and lives, the radar with its jammer noise, the big message.

#include "game/hud.h"

#include <cstring>

#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "video_fixture.h"

namespace {

using vtest::MakePicture;
using vtest::Picture;
using vtest::Pixel;
using vtest::VideoTest;

// No other test value is 251: font 0 gives 1 to 92, font 1 gives 100 to 191, the panel and blips
// 240 to 244 and the noise 1 to 250. A pixel that reads 251 was therefore not drawn.
constexpr uint8_t Backdrop = 251;
constexpr uint8_t PanelValue = 240;
// Every glyph is a solid cell of its own value.
uint8_t Font0Value(int32_t glyph) {
  // The 1 keeps glyph 0 (the space) off value 0, the colour key, so even a blank cell is opaque
  // and can be told from a cell never written.
  return static_cast<uint8_t>(1 + glyph);
}
uint8_t Font1Value(int32_t glyph) {
  return static_cast<uint8_t>(100 + glyph);
}
uint8_t CharValue(char c) {
  // Glyphs are numbered from the space character: 'A' is 65, so glyph 33 and value 34.
  return Font0Value(c - 32);
}
uint8_t NoisePixel(int32_t x, int32_t y) {
  // One pixel right adds 3 and one down adds 11, so a noise window copied from a wrong origin
  // shows. The modulo keeps values in 1 to 250, off both the key and the backdrop.
  return static_cast<uint8_t>(1 + (3 * x + 11 * y) % 250);
}

class HudTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    UseTestPalette();
    // Both fonts share one picture: font 0 in the top 14 rows with cells 14 wide, font 1 in the 32
    // rows below with cells 32 wide.
    Picture font = MakePicture(32 * 92, 46);
    for (int32_t g = 0; g < 92; ++g) {
      for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 14; ++x) font.At(14 * g + x, y) = Font0Value(g);
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) font.At(32 * g + x, 14 + y) = Font1Value(g);
    }
    ASSERT_EQ(LoadImageSlot(2, SavePicture("font.bmp", font)), 1);
    for (int32_t g = 0; g < 92; ++g) {
      if (g != 90) RegisterGlyph(0, g, 2, 14 * g, 0, 14 * g + 14, 14);  // no "z" in font 0
      RegisterGlyph(1, g, 2, 32 * g, 14, 32 * g + 32, 46);
    }
    // The top 32 rows are the radar panel (frame 18). Under them lie four 4 x 4 blips, so frames
    // 14 to 17 read 241 to 244.
    Picture sheet = MakePicture(640, 36, PanelValue);
    for (int32_t f = 0; f < 4; ++f)
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) sheet.At(4 * f + x, 32 + y) = static_cast<uint8_t>(241 + f);
    ASSERT_EQ(LoadImageSlot(1, SavePicture("sheet.bmp", sheet)), 1);
    RegisterFrame(18, 1, 0, 0, 640, 32);
    for (int32_t f = 14; f <= 17; ++f) RegisterFrame(f, 1, 4 * (f - 14), 32, 4 * (f - 14) + 4, 36);
    Picture noise = MakePicture(640, 100);
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 640; ++x) noise.At(x, y) = NoisePixel(x, y);
    ASSERT_EQ(LoadImageSlot(7, SavePicture("noise.bmp", noise)), 1);

    // The base fixture's reset does not touch the message lines, object table, radar cursor or
    // jammer state, so they are cleared here. It does zero the scroll and world size, so those are
    // set after its SetUp has run.
    std::memset(MessageLines, 0, sizeof MessageLines);
    std::memset(ObjectTable, 0, sizeof ObjectTable);
    RadarCursor = 0;
    JammerState = 0;
    WrapX = 1;
    WrapY = 0;
    WorldTilesX = 200;
    WorldTilesY = 20;
    ScrollX = 1000;
    ScrollY = 0;
    Fill(DisplayState.BackBuffer, Backdrop);
  }

  uint8_t Back(int32_t x, int32_t y) { return Pixel(DisplayState.BackBuffer, x, y); }

  // Sets just the four fields named here; the rest keep the zeros from the last clearing of the
  // table.
  void Place(int32_t slot, int32_t kind, int32_t x, int32_t y) {
    ObjectTable[slot].InUse = 1;
    ObjectTable[slot].Kind = kind;
    ObjectTable[slot].X = x;
    ObjectTable[slot].Y = y;
  }
};

TEST_F(HudTest, AFourthMessageReplacesTheOldestAndLinesStackByFramesLeft) {
  const char* texts[] = {"A", "B", "C"};
  // Drawing after each message takes a frame off all lines shown so far, so "A" has 147 left, "B"
  // 148 and "C" 149. That makes "A" the line to replace, and gives the order B, C, D from the top.
  for (const char* text : texts) {
    ShowMessage(text);
    DrawMessages();
  }
  ShowMessage("D");
  EXPECT_EQ(MessageLines[2].FramesLeft, 150);  // "A" was in line 2
  EXPECT_STREQ(MessageTexts[2], "D");
  Fill(DisplayState.BackBuffer, Backdrop);
  DrawMessages();
  EXPECT_EQ(Back(0, 0), CharValue('B'));
  EXPECT_EQ(Back(13, 13), CharValue('B'));
  EXPECT_EQ(Back(0, 14), CharValue('C'));
  EXPECT_EQ(Back(0, 28), CharValue('D'));
  EXPECT_EQ(Back(14, 0), Backdrop);  // one character long
  EXPECT_EQ(Back(0, 42), Backdrop);
}

TEST_F(HudTest, MessagesOfOneFrameAreDrawnInLineOrder) {
  ShowMessage("X");  // line 2
  ShowMessage("Y");  // line 1
  DrawMessages();
  EXPECT_EQ(Back(0, 0), CharValue('Y'));
  EXPECT_EQ(Back(0, 14), CharValue('X'));
}

TEST_F(HudTest, ALineLastsOneHundredFiftyFrames) {
  ShowMessage("Hi");
  for (int frame = 0; frame < 150; ++frame) {
    Fill(DisplayState.BackBuffer, Backdrop);
    DrawMessages();
    // Column 14 is where the second 14-pixel cell starts. The 150th draw still shows the text and
    // frees the line in the same call.
    ASSERT_EQ(Back(14, 0), CharValue('i')) << frame;
  }
  EXPECT_EQ(MessageLines[2].Active, 0);
  Fill(DisplayState.BackBuffer, Backdrop);
  DrawMessages();
  EXPECT_EQ(Back(0, 0), Backdrop);
  // An empty text still takes a line for its 150 frames, and draws nothing.
  ShowMessage("");
  EXPECT_EQ(MessageLines[2].Active, 1);
  EXPECT_EQ(MessageLines[2].Length, 0);
  DrawMessages();
  EXPECT_EQ(Back(0, 0), Backdrop);
  // The empty message has used one of its frames by now, so there is an active line to clear.
  ClearMessages();
  for (const MessageLine& line : MessageLines) {
    EXPECT_EQ(line.Active, 0);
    EXPECT_EQ(line.FramesLeft, 0);
  }
}

TEST_F(HudTest, RenderingFillsAllCellsAndStaysInTheLine) {
  // The strip is 630 pixels wide and a cell 14, so 45 characters fit and the other 15 are cut.
  const std::string longText(60, 'W');
  ShowMessage(longText.c_str());
  EXPECT_EQ(MessageLines[2].Length, 45);
  EXPECT_EQ(std::strlen(MessageTexts[2]), 45u);
  ClearMessages();
  // The literal is in two pieces because a hex escape takes in every hex digit after it: written
  // together, the B would become part of the escape.
  ShowMessage(
      "z\x7f"
      "B");  // neither "z" nor 127 is in font 0
  IDirectDrawSurface* strip = DisplayState.MessageStrip;
  EXPECT_EQ(Pixel(strip, 14 * 0, 28), Font0Value(0));  // blank, not the old "W"
  EXPECT_EQ(Pixel(strip, 14 * 1, 28), Font0Value(0));
  EXPECT_EQ(Pixel(strip, 14 * 2, 28), CharValue('B'));
  EXPECT_EQ(Pixel(strip, 14 * 44, 28), Font0Value(0));  // the old "W"s are gone
  EXPECT_EQ(MessageLines[2].Length, 3);
}

TEST_F(HudTest, MessagesComeBackAfterALoss) {
  ShowMessage("Q");
  // A lost surface comes back without its contents, so "Q" can reappear without a new ShowMessage
  // only if the strip is filled again.
  dev.LoseSurfacesNow();
  ASSERT_EQ(RestoreSurfaces(), DD_OK);
  DrawMessages();
  EXPECT_EQ(Back(0, 0), CharValue('Q'));
}

TEST_F(HudTest, ScoreDigitsAndLives) {
  struct Case {
    int32_t score, lives;
    // '0' is glyph 16. The leading glyph takes the whole score / 100000, not reduced to one digit:
    // 2345678 gives 23, so glyph 39, and the rest shows as 45678.
    int32_t glyphs[6];
  } cases[] = {
      {1234, 3, {16, 16, 17, 18, 19, 20}},
      {0, 0, {16, 16, 16, 16, 16, 16}},
      {999999, 2, {25, 25, 25, 25, 25, 25}},
      {1000000, 1, {26, 16, 16, 16, 16, 16}},  // the character after "9"
      {2345678, 3, {39, 20, 21, 22, 23, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    Score = c.score;
    Lives = c.lives;
    Fill(DisplayState.BackBuffer, Backdrop);
    DrawScore();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Back(18 + 14 * k, 457), Font0Value(c.glyphs[k])) << k;
    EXPECT_EQ(Back(17, 457), Backdrop);
    EXPECT_EQ(Back(102, 457), Backdrop);
    EXPECT_EQ(Back(608, 457), Font0Value(c.lives + 16));
    EXPECT_EQ(Back(621, 470), Font0Value(c.lives + 16));
  }
}

TEST_F(HudTest, RadarBlipsByKind) {
  struct Case {
    int32_t kind;
    uint8_t shown;
  } cases[] = {
      {KindPlayer, 241},           {KindCity, 241},          {KindJammer, 241},
      {KindCityAttacker, 243},     {KindDrone, 244},         {KindFighter, 242},
      {KindSplitter, 242},         {KindSplinter, 242},      {KindShot, PanelValue},
      {KindAnimation, PanelValue}, {KindDebris, PanelValue}, {KindEnemyShot, PanelValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::memset(ObjectTable, 0, sizeof ObjectTable);
    // With the rest of the table empty, the pixel at x 300 can come only from this object. Kinds
    // that have no blip leave the panel's own value there.
    Place(5, c.kind, ScrollX, 0);  // on the view's left edge: radar x 300
    DrawRadar();
    EXPECT_EQ(Back(300, 448), c.shown);
    EXPECT_EQ(Back(299, 448), PanelValue);
  }
}

TEST_F(HudTest, RadarMapsTheWorldAroundTheView) {
  Place(0, KindPlayer, ScrollX + 100, 320);               // 100 / 16 right, 320 / 20 down
  // 3840 / 16 would put the city 240 right, at 540 and off the radar, which ends at 520. Going
  // left it is 2560 / 16 = 160, so x 140. Its y of 620 / 20 = 31 leaves just the blip's top row
  // above the screen's end.
  Place(1, KindCity, PosMod(ScrollX + 3840, 6400), 620);  // nearer going left: 2560 left
  DrawRadar();
  EXPECT_EQ(Back(306, 464), 241);
  EXPECT_EQ(Back(305, 464), PanelValue);
  EXPECT_EQ(Back(140, 479), 241);
  EXPECT_EQ(Back(141, 448 + 31), 241);
  EXPECT_EQ(Back(139, 479), PanelValue);
  EXPECT_EQ(Back(0, 448), PanelValue);  // the panel itself
  EXPECT_EQ(RadarCursor, 0);
}

TEST_F(HudTest, RadarShowsAJammerSpawnedPastTheWorldsEnd) {
  // Jammers and splitters keep the x they were spawned at, up to nearly 2 x 6400. This one lies
  // 4000 right of the view's left edge, that is 2400 left of it: radar x 300 - 150.
  Place(3, KindJammer, 6400 + ScrollX + 4000, 0);
  DrawRadar();
  EXPECT_EQ(Back(150, 448), 241);
  EXPECT_EQ(Back(149, 448), PanelValue);
}

TEST_F(HudTest, RadarScanResumesWhereItStoppedAfterAHundredBlips) {
  // The first draw stops after slots 0 to 99 and leaves the cursor at 100. The second draws the
  // other 50, reaches the table's end and sets the cursor back to 0.
  for (int32_t slot = 0; slot < 150; ++slot) Place(slot, KindCity, slot * 40, 0);
  DrawRadar();
  EXPECT_EQ(RadarCursor, 100);
  DrawRadar();
  EXPECT_EQ(RadarCursor, 0);
}

TEST_F(HudTest, JammedRadarShowsNoiseAndNoBlips) {
  Place(0, KindPlayer, ScrollX + 100, 320);
  for (int32_t jammer : {0, 2}) {
    SCOPED_TRACE(jammer);
    JammerState = jammer;
    RandState = 777;
    // These draws must follow DrawRadar's own order, top before left. The ranges are 100 - 32 and
    // 640 - 400, so a 400 x 32 window stays inside the noise picture.
    const int32_t top = Rand() % 68;
    const int32_t left = Rand() % 240;
    const uint32_t after = RandState;
    RandState = 777;
    DrawRadar();
    EXPECT_EQ(RandState, after);  // two draws, jammed or not
    if (jammer == 0) continue;
    // The whole radar area is compared, so a blip for the player at (306, 464) would break the
    // pattern and fail the test.
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 400; ++x)
        ASSERT_EQ(Back(120 + x, 448 + y), NoisePixel(left + x, top + y)) << x << ", " << y;
    EXPECT_EQ(Back(119, 448), PanelValue);
    EXPECT_EQ(Back(520, 448), PanelValue);
  }
}

class BigMessageTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // Slot 0 holds the saved screen that the letters are added to; value 7 belongs to no font 1
    // glyph.
    ASSERT_EQ(ShowImageFile(SavePicture("backdrop.bmp", MakePicture(640, 480, 7)), 0), 1);
  }
  uint8_t Saved(int32_t x, int32_t y) { return Pixel(DisplayState.Slots[0].Surface, x, y); }
};

TEST_F(BigMessageTest, LettersZoomIntoPlaceOneByOne) {
  std::vector<std::vector<uint8_t>> pages;
  dev.OnPresent([&](const uint8_t* page, const PALETTEENTRY*) {
    pages.emplace_back(page, page + 640 * 480);
  });
  BigMessage("Gotcha!");
  ASSERT_EQ(pages.size(), 42u);  // six flipped steps a letter
  // The first step of the first letter is 480 x 480 at (160, 0).
  const uint8_t g = Font1Value('G' - 32);
  EXPECT_EQ(pages[0][160], g);
  EXPECT_EQ(pages[0][639 + 479 * 640], g);
  EXPECT_EQ(pages[0][159], 7);
  // The finished letters stay in the saved screen, 30 or 35 pixels apart on row 200.
  const char* text = "Gotcha!";
  // A letter is 32 wide but some steps are just 30, so a letter can cover the last two columns of
  // the one before. The check left of each letter therefore asks only for a different value, not
  // for the backdrop.
  const int32_t lefts[] = {205, 240, 270, 300, 335, 365, 400};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(text[i]);
    const uint8_t v = Font1Value(text[i] - 32);
    EXPECT_EQ(Saved(lefts[i], 200), v);
    EXPECT_EQ(Saved(lefts[i], 231), v);
    EXPECT_NE(Saved(lefts[i] - 1, 200), v);
    EXPECT_EQ(Saved(lefts[i], 199), 7);
    EXPECT_EQ(Saved(lefts[i], 232), 7);
  }
}

TEST_F(BigMessageTest, NeverHangsOnLostSurfaces) {
  dev.LoseSurfaces(dev.NowMs() + 100);  // part-way through
  BigMessage("Gotcha!");
  EXPECT_EQ(Saved(400, 200), Font1Value('!' - 32));
  dev.LoseSurfacesNow(1000000);  // and surfaces that never come back
  // Reaching the next check at all shows that the call returned; the unchanged count shows that it
  // presented no page while the surfaces were lost.
  const uint64_t presents = dev.PresentCount();
  BigMessage("Get Ready!");
  EXPECT_EQ(dev.PresentCount(), presents);
}

}  // namespace
