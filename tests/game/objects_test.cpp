#include "game/objects.h"

#include <gtest/gtest.h>

#include "game_world.h"

namespace {

class ObjectTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameWorld(); }
};

TEST(PosModTest, ResultAlwaysInRange) {
  struct Case {
    int32_t a, b, expected;
  };
  const Case cases[] = {
      {-1, 6400, 6399}, {6400, 6400, 0},     {0, 6400, 0},     {6399, 6400, 6399},
      {-6400, 6400, 0}, {-6401, 6400, 6399}, {12805, 6400, 5}, {-204800, 204800, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PosMod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  }
}

TEST_F(ObjectTableTest, WorldToScreenXTakesTheNearerWrappedPosition) {
  struct Case {
    int32_t camera, x, expected;
  };
  const Case cases[] = {
      {6300, 5, 105},       // just past the wrap point, drawn inside the view
      {0, 6000, -400},      // 400 left of the view is nearer than 5360 right of it
      {0, 100, 100},        // plain offset
      {0, 3520, 3520},      // right of the view by 2880, left by 2880: a tie keeps d
      {0, 3521, -2879},     // one further and the other side is nearer
      {5000, 2120, -2880},  // camera right of the object: a tie keeps d as well
      {5000, 2119, 3519},
      {6000, 100, 500},   // camera near the end, object near the start
      {100, 6399, -101},  // camera near the start, object at the very end
      {0, 6500, 100},     // debris beyond the world's width still maps into the view
      {6300, -5, 95},     // and so does debris left of x = 0
      // A jammer spawned past the world's width, lying 5500 right of the camera: 900 to the
      // left is nearer.
      {100, 12000, -900},
      {5400, 12000, 200},  // the same jammer with the camera near it
  };
  for (const Case& c : cases) {
    ScrollX = c.camera;
    EXPECT_EQ(WorldToScreenX(c.x, 0), c.expected) << "camera " << c.camera << " x " << c.x;
  }
}

TEST_F(ObjectTableTest, WorldToScreenWithoutWrapIsTheDirectOffset) {
  WrapX = 0;
  ScrollX = 6300;
  EXPECT_EQ(WorldToScreenX(5, 0), -6295);
  ScrollY = 190;
  EXPECT_EQ(WorldToScreenY(10, 0), -180);
  EXPECT_EQ(WorldToScreenY(639, 0), 449);
}

TEST_F(ObjectTableTest, IsOnScreenUsesTheCurrentFrameWithStrictBounds) {
  SetFrameSize(7, 48, 32);  // base frame
  SetFrameSize(8, 32, 20);  // drawn frame
  int32_t slot = AllocObject(NoUpdate, 0, 100, 7, 8);
  struct Case {
    int32_t sx, onX;
  };
  const Case cases[] = {{-31, 1}, {639, 1}, {-32, 0}, {640, 0}, {0, 1}, {-40, 0}};
  ScrollX = 1000;
  for (const Case& c : cases) {
    ObjectTable[slot].X = PosMod(1000 + c.sx, 6400);
    EXPECT_EQ(IsOnScreenX(slot), c.onX) << "sx " << c.sx;
  }
  ObjectTable[slot].X = 1000;
  struct YCase {
    int32_t y, onY;
  };
  const YCase ycases[] = {{-19, 1}, {-20, 0}, {449, 1}, {450, 0}};
  for (const YCase& c : ycases) {
    ObjectTable[slot].Y = c.y;
    EXPECT_EQ(IsOnScreenY(slot), c.onY) << "y " << c.y;
    EXPECT_EQ(IsOnScreen(slot), c.onY) << "y " << c.y;
  }
  ObjectTable[slot].X = 1000 + 640;
  ObjectTable[slot].Y = 100;
  EXPECT_EQ(IsOnScreen(slot), 0);
}

TEST_F(ObjectTableTest, AllocObjectFillsTheCommonWordsAndKeepsTheRest) {
  SetFrameSize(29, 160, 110);
  ObjectTable[0].Var5 = 77;  // left by an earlier occupant
  ObjectTable[0].Dead = 1;
  int32_t slot = AllocObject(NoUpdate, 123, 45, 29, 31);
  ASSERT_EQ(slot, 0);
  const GameObject& o = ObjectTable[slot];
  EXPECT_EQ(o.InUse, 1);
  EXPECT_EQ(o.Dead, 0);
  EXPECT_EQ(o.Update, &NoUpdate);
  EXPECT_EQ(o.BaseFrame, 29);
  EXPECT_EQ(o.Frame, 31);
  EXPECT_EQ(o.FixedX, 123 * 32);
  EXPECT_EQ(o.FixedY, 45 * 32);
  EXPECT_EQ(o.Width, 160);
  EXPECT_EQ(o.Height, 110);
  EXPECT_EQ(o.Var5, 77);
}

TEST_F(ObjectTableTest, AllocTakesTheLowestFreeSlotAndRemoveFreesIt) {
  for (int32_t i = 0; i < 5; i++) AllocObject(NoUpdate, i, 0, 0, 0);
  RemoveObject(2);
  EXPECT_EQ(ObjectTable[2].InUse, 0);
  EXPECT_EQ(AllocObject(NoUpdate, 99, 0, 0, 0), 2);
  EXPECT_EQ(AllocObject(NoUpdate, 99, 0, 0, 0), 5);
  RemoveObject(250);  // a free slot stays free
  EXPECT_EQ(ObjectTable[250].InUse, 0);
  ClearObjects();
  for (int32_t i = 0; i < ObjectTableSize; i++) ASSERT_EQ(ObjectTable[i].InUse, 0);
}

TEST_F(ObjectTableTest, FullTableOverwritesSlot299Only) {
  for (int32_t i = 0; i < ObjectTableSize; i++) {
    ASSERT_EQ(AllocObject(NoUpdate, i, i, 0, 0), i);
  }
  EXPECT_EQ(AllocObject(NoUpdate, 5000, 7, 0, 0), 299);
  EXPECT_EQ(ObjectTable[299].X, 5000);
  for (int32_t i = 0; i < 299; i++) ASSERT_EQ(ObjectTable[i].X, i);
}

}  // namespace
