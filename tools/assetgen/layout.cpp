/*
 * Expands the runs of the sheet layout into one placed cell per number, and draws the art that
 * belongs in a given frame's cell.
 */
#include "layout.h"

#include "art.h"
#include "video/sheet_layout.h"

namespace art {

namespace {

// Taking the array by reference lets N be deduced, so a table can gain runs without a count to
// update here.
template <size_t N>
std::vector<Placed> Cells(const SheetRun (&runs)[N]) {
  std::vector<Placed> v;
  for (const SheetRun& run : runs) {
    // Last is inclusive: a run from 3 to 5 yields three cells.
    for (int n = run.First; n <= run.Last; ++n) {
      const SheetCell c = CellOf(run, n);
      v.push_back({n, c.Slot, {c.Left, c.Top, c.Right, c.Bottom}});
    }
  }
  return v;
}

}  // namespace

std::vector<Placed> FrameLayout() {
  return Cells(FrameRuns);
}

std::vector<Placed> TileLayout() {
  return Cells(TileRuns);
}

// Any font number other than 0 gets font 1's cells.
std::vector<Placed> GlyphLayout(int font) {
  return font == 0 ? Cells(Font0Runs) : Cells(Font1Runs);
}

// The tests climb through the frame numbers, and each upper bound relies on the earlier returns
// having taken the lower frames. A new range must go in at its numeric place, or an earlier test
// catches it.
Canvas FrameArt(int f) {
  if (f <= FrameShipLeft) return f == FrameShipRight ? Ship() : Ship().MirrorX();
  if (f <= FrameShotLeft) return f == FrameShotRight ? Shot() : Shot().MirrorX();
  if (f <= FrameFighterLeft) return f == FrameFighterRight ? Fighter() : Fighter().MirrorX();
  // Subtracting the range's first frame makes the picture index start at 0.
  if (f <= FrameFireballLast) return SmallExplosion(f - FrameFireballFirst);
  if (f <= FrameBlipGreen) return Blip(f - FrameBlipWhite);
  if (f == FramePanel) return RadarPanel();
  if (f <= FrameDroneLast) return Drone(f - FrameDroneFirst);
  if (f <= FrameBulletLast) return Bullet(f - FrameBulletFirst);
  if (f <= FrameCityLast) return City(f - FrameCityWhole);
  if (f <= FrameAttackerWreck) return Attacker(f == FrameAttackerWreck);
  if (f == FrameBomb) return Bomb();
  if (f == FrameSceneryTower) return SceneryTower();
  if (f == FrameSceneryMast) return SceneryMast();
  if (f <= FrameSmokeLast) return Smoke(f - FrameSmokeFirst);
  if (f <= FrameBlastLast) return Blast(f - FrameBlastFirst);
  if (f <= FrameDebrisLast) return Debris(f - FrameDebrisFirst);
  if (f <= FrameJammerLast) return Jammer(f - FrameJammerFirst);
  if (f == FrameSplitter) return Splitter();
  // Numbers above all those tested also end up here, without an error.
  return Splinter();
}

}  // namespace art
