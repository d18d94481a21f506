/*
 * Checks box overlap at two levels: on bare edge coordinates, and on slots of the object table,
 * where a box is offset by its object's position and the world wraps horizontally. The slot tests
 * start from an emptied table, place boxes in it, then move or retire them between calls. Most
 * checks are repeated with the arguments swapped, because the answer must not depend on which box
 * comes first.
 */
#include "game/collision.h"

#include <gtest/gtest.h>

#include "game_world.h"

namespace {

TEST(RectsOverlapTest, ClosedIntervalsOnBothAxes) {
  struct Case {
    int32_t l1, t1, r1, b1, l2, t2, r2, b2, expected;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 10, 10, 10, 0, 20, 10, 1, "shared vertical edge"},
      {0, 0, 10, 10, 0, 10, 10, 20, 1, "shared horizontal edge"},
      {0, 0, 10, 10, 11, 0, 20, 10, 0, "one pixel apart across"},
      {0, 0, 10, 10, 0, 11, 10, 20, 0, "one pixel apart down"},
      {0, 0, 100, 100, 40, 40, 50, 50, 1, "second inside first"},
      {40, 40, 50, 50, 0, 0, 100, 100, 1, "first inside second"},
      {0, 0, 100, 10, 40, -50, 50, 50, 1, "a cross"},
      {5, 5, 5, 5, 0, 0, 10, 10, 1, "zero-size box"},
      {0, 0, 10, 10, 5, 20, 8, 30, 0, "meets across only"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectsOverlap(c.l1, c.t1, c.r1, c.b1, c.l2, c.t2, c.r2, c.b2), c.expected) << c.what;
    EXPECT_EQ(RectsOverlap(c.l2, c.t2, c.r2, c.b2, c.l1, c.t1, c.r1, c.b1), c.expected)
        << c.what << " (swapped)";
  }
}

class ObjectsOverlapTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameWorld(); }

  // Box edges are offsets from the object's position and both ends count, so w = 30 at x = 6390
  // reaches 6420 inclusive.
  int32_t Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t slot = AllocObject(NoUpdate, x, y, 0, 0);
    GameObject& o = ObjectTable[slot];
    o.BoxLeft = 0;
    o.BoxTop = 0;
    o.BoxRight = w;
    o.BoxBottom = h;
    return slot;
  }
};

TEST_F(ObjectsOverlapTest, BoxesMeetAcrossTheWrapInEitherOrder) {
  int32_t a = Box(6390, 100, 30, 10);  // 6390..6420
  int32_t b = Box(5, 100, 10, 10);     // 5..15
  // The world is 6400 wide, so a also lies at 6390 - 6400 = -10, where it covers b's 5..15.
  EXPECT_EQ(ObjectsOverlap(a, b), 1);
  EXPECT_EQ(ObjectsOverlap(b, a), 1);
  ObjectTable[b].X = 21;  // past the wrapped part (-10..20)
  EXPECT_EQ(ObjectsOverlap(a, b), 0);
  EXPECT_EQ(ObjectsOverlap(b, a), 0);
  ObjectTable[b].X = 20;  // touching the wrapped edge
  EXPECT_EQ(ObjectsOverlap(a, b), 1);
  EXPECT_EQ(ObjectsOverlap(b, a), 1);
}

TEST_F(ObjectsOverlapTest, StraddlingBoxStillMeetsItsNeighbourAtTheWorldEnd) {
  int32_t a = Box(6390, 100, 30, 10);  // 6390..6420
  int32_t b = Box(6380, 100, 15, 10);  // 6380..6395, not near x = 0
  // The boxes share 6390..6395 as they stand. Comparing only a's shifted copy at -10..20 would
  // miss this.
  EXPECT_EQ(ObjectsOverlap(a, b), 1);
  EXPECT_EQ(ObjectsOverlap(b, a), 1);
}

TEST_F(ObjectsOverlapTest, FreeSlotsNeverCollideButDeadOnesDo) {
  int32_t a = Box(100, 100, 20, 20);
  int32_t b = Box(110, 110, 20, 20);
  ObjectTable[b].Dead = 1;
  EXPECT_EQ(ObjectsOverlap(a, b), 1);
  ObjectTable[b].InUse = 0;  // its stale box still overlaps
  EXPECT_EQ(ObjectsOverlap(a, b), 0);
  EXPECT_EQ(ObjectsOverlap(b, a), 0);
}

TEST_F(ObjectsOverlapTest, BoxOffsetsAreAppliedToPositions) {
  int32_t a = Box(100, 100, 20, 20);
  int32_t b = AllocObject(NoUpdate, 60, 60, 0, 0);
  GameObject& o = ObjectTable[b];
  o.BoxLeft = 50;  // box 110..115 x 110..115, though the object sits at 60, 60
  o.BoxTop = 50;
  o.BoxRight = 55;
  o.BoxBottom = 55;
  EXPECT_EQ(ObjectsOverlap(a, b), 1);
  o.BoxLeft = 0;
  o.BoxRight = 39;  // ends at 99
  // The rows still overlap at 110..115, so the one-pixel gap between 99 and 100 decides alone.
  EXPECT_EQ(ObjectsOverlap(a, b), 0);
}

}  // namespace
