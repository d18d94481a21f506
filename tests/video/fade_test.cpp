// The palette fade to black and the restore from the saved copy.

#include "video/fade.h"

#include "video/bitmap_load.h"
#include "video_fixture.h"

namespace {

using vtest::MakePicture;
using vtest::Picture;
using vtest::VideoTest;

class FadeTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    // The test colours, with red 200 in entry 200 and red 1 and 2 in entries 1 and 2, and a
    // flags byte that the fade must keep.
    picture = MakePicture(4, 4);
    std::vector<uint8_t> file = vtest::BmpFile(picture);
    for (size_t i = 0; i < 256; ++i) file[54 + 4 * i + 3] = 1;  // reserved byte
    const char* name = PathFor("game.bmp");
    vtest::WriteFile(name, file);
    ASSERT_EQ(SetDisplayPalette(name), 1);
    dev.OnPresent([this](const uint8_t*, const PALETTEENTRY* palette) {
      steps.emplace_back(palette, palette + 256);
    });
  }
  Picture picture;
  std::vector<std::vector<PALETTEENTRY>> steps;  // the colours on screen after each change
};

TEST_F(FadeTest, EightySixStepsOfThreeEndInBlack) {
  FadeOut();
  ASSERT_EQ(steps.size(), 86u);
  EXPECT_EQ(steps[0][1].peRed, 0);  // 1 and 2 go at the first step
  EXPECT_EQ(steps[0][2].peRed, 0);
  EXPECT_EQ(steps[0][200].peRed, 197);
  EXPECT_EQ(steps[65][200].peRed, 2);  // after 66 steps
  EXPECT_EQ(steps[66][200].peRed, 0);  // after the 67th
  PALETTEENTRY now[256];
  DisplayState.Palette->GetEntries(0, 0, 256, now);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(now[i].peRed | now[i].peGreen | now[i].peBlue, 0) << i;
    EXPECT_EQ(now[i].peFlags, 1) << i;
  }
  // The saved copy is untouched, and the restore brings exactly it back.
  EXPECT_EQ(DisplayState.SavedPalette[200].peRed, 200);
  RestorePalette();
  ASSERT_EQ(steps.size(), 87u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(steps.back()[i].peRed, picture.colours[i].peRed) << i;
    EXPECT_EQ(steps.back()[i].peGreen, picture.colours[i].peGreen) << i;
    EXPECT_EQ(steps.back()[i].peBlue, picture.colours[i].peBlue) << i;
  }
}

TEST_F(FadeTest, FadingABlackPaletteKeepsItBlack) {
  FadeOut();
  steps.clear();
  FadeOut();
  ASSERT_EQ(steps.size(), 86u);
  for (const PALETTEENTRY& e : steps.back()) EXPECT_EQ(e.peRed | e.peGreen | e.peBlue, 0);
}

}  // namespace
