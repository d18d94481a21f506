// The one sheet layout against the files on disk: every frame the game's start-up registers
// holds exactly the picture the generator draws for it, drawn where the picture is drawn and
// transparent where it is clear, so a cell moved by one pixel on either side shows.
#include "layout.h"

#include <gtest/gtest.h>

#include <set>

#include "asset_files.h"
#include "registered.h"
#include "video/sheet_layout.h"

TEST(Layout, EveryRegisteredFrameHoldsExactlyItsPicture) {
  ASSERT_EQ(StartUpFailure(), "");
  std::set<int> drawn, registered;
  for (const art::Placed& p : art::FrameLayout()) drawn.insert(p.number);
  for (const Registered& r : RegisteredFrames()) {
    SCOPED_TRACE(r.what + " in " + r.file);
    registered.insert(r.number);
    const art::Canvas picture = art::FrameArt(r.number);
    ASSERT_EQ(r.right - r.left, picture.W());
    ASSERT_EQ(r.bottom - r.top, picture.H());
    int w = 0, h = 0;
    const std::vector<uint8_t> sheet = BmpIndices(ReadBytes(GamePath(r.file)), w, h);
    ASSERT_LE(r.right, w);
    ASSERT_LE(r.bottom, h);
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < picture.H(); ++y)
      for (int x = 0; x < picture.W(); ++x) {
        // The generator keeps a pixel of half coverage or more; index 0 is transparent.
        const bool inked = picture.Get(x, y).a >= 0.5f;
        const bool onDisk = sheet[static_cast<size_t>(r.top + y) * w + r.left + x] != 0;
        if (inked == onDisk) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    EXPECT_EQ(wrong, 0) << "pixels differ from the picture, the first at (" << firstX << ", "
                        << firstY << ") of the cell";
  }
  EXPECT_EQ(registered, drawn) << "the frames registered are not the frames drawn";
}

TEST(Layout, NoTwoRegisteredCellsOfASheetOverlap) {
  ASSERT_EQ(StartUpFailure(), "");
  std::vector<Registered> all = RegisteredFrames();
  for (const std::vector<Registered>* more :
       {&RegisteredTiles(), &RegisteredGlyphs(0), &RegisteredGlyphs(1)})
    all.insert(all.end(), more->begin(), more->end());
  all.push_back({"radar noise", 0, SheetFiles[NoiseSlot], 0, 0, NoiseWidth, NoiseHeight});
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Registered &a = all[i], &b = all[j];
      const bool overlap = a.file == b.file && a.left < b.right && b.left < a.right &&
                           a.top < b.bottom && b.top < a.bottom;
      EXPECT_FALSE(overlap) << a.what << " and " << b.what << " share pixels of " << a.file;
    }
}
