#include "platform/device/pacer.h"

#include <gtest/gtest.h>

namespace {

// A display refreshing at rate Hz on a clock of its own: sleeping moves the clock on, and a
// present with vsync returns at the next refresh.
class FakeDisplay : public RefreshSource {
 public:
  FakeDisplay(int rate, bool vsync) : rate_(rate), vsync_(vsync) {}
  uint64_t NowUs() override { return nowUs_; }
  void SleepUntilUs(uint64_t us) override {
    if (us > nowUs_) nowUs_ = us;
  }
  void Work(uint64_t us) { nowUs_ += us; }
  void Present() {
    if (!vsync_) return;
    uint64_t n = (nowUs_ * rate_ + 999999) / 1000000;  // first refresh at or after now
    nowUs_ = n * 1000000 / rate_;
  }

 private:
  uint64_t nowUs_ = 5'000'123;
  int rate_;
  bool vsync_;
};

// The palette fade's 86 steps, each waiting for the refresh, with a little drawing between.
double FadeSeconds(FakeDisplay* display, FramePacer* pacer) {
  uint64_t start = display->NowUs();
  for (int step = 0; step < 86; ++step) {
    display->Work(1500);
    pacer->Wait();
    display->Present();
  }
  return static_cast<double>(display->NowUs() - start) / 1e6;
}

TEST(Pacer, TheFadeTakesItsTimeOnEveryMonitor) {
  struct Case {
    int rate;
    bool vsync;
    double seconds;
  };
  const Case cases[] = {
      {60, true, 86 / 60.0},  {75, true, 86 / 60.0}, {120, true, 86 / 60.0}, {144, true, 86 / 60.0},
      {60, false, 86 / 60.0}, {50, true, 86 / 50.0},  // a slower display cannot show more steps
                                                      // than it refreshes
  };
  for (const Case& c : cases) {
    FakeDisplay display(c.rate, c.vsync);
    FramePacer pacer(&display);
    double got = FadeSeconds(&display, &pacer);
    EXPECT_NEAR(got, c.seconds, c.seconds * 0.02) << c.rate << " Hz, vsync " << c.vsync;
  }
}

// After a stall the pace goes on from the grid: no burst of steps to catch up.
TEST(Pacer, AStallIsNotMadeUpFor) {
  FakeDisplay display(144, true);
  FramePacer pacer(&display);
  FadeSeconds(&display, &pacer);
  display.Work(700'000);
  EXPECT_NEAR(FadeSeconds(&display, &pacer), 86 / 60.0, 86 / 60.0 * 0.02);
}

}  // namespace
