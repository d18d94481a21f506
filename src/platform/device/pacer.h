// The 60 Hz pace of the real device, whatever the monitor's own refresh: every waiting
// present is held to the next deadline on an absolute 60 Hz grid, and a present that the
// display's vsync made late is not held again, so one slow refresh costs no step.
#pragma once

#include <cstdint>

// Where the pacer reads the time and how it waits: the real clock, or a fake display in tests.
class RefreshSource {
 public:
  virtual ~RefreshSource() = default;
  virtual uint64_t NowUs() = 0;
  // Returns at or after the given time.
  virtual void SleepUntilUs(uint64_t us) = 0;
};

// The monotonic clock and an absolute sleep.
class SystemRefreshSource : public RefreshSource {
 public:
  uint64_t NowUs() override;
  void SleepUntilUs(uint64_t us) override;
};

class FramePacer {
 public:
  static constexpr int kRate = 60;

  explicit FramePacer(RefreshSource* source) : source_(source) {}
  // Blocks until the next deadline. A caller a whole period behind (a stall, a display slower
  // than 60 Hz) goes on at once and from the grid's next point, instead of rushing to catch up.
  void Wait();

 private:
  static uint64_t Deadline(uint64_t slot) { return slot * 1000000 / kRate; }

  RefreshSource* source_;
  uint64_t next_ = 0;  // grid point the next present waits for; 0 before the first
};
