#include "platform/device/pacer.h"

#include <time.h>

#include <cerrno>

uint64_t SystemRefreshSource::NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

void SystemRefreshSource::SleepUntilUs(uint64_t us) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1000000);
  ts.tv_nsec = static_cast<long>(us % 1000000) * 1000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void FramePacer::Wait() {
  const uint64_t now = source_->NowUs();
  if (next_ == 0 || now >= Deadline(next_ + 1)) {
    // First present, or a whole period behind: show at once and go on from the grid's next
    // point, so that a display slower than the pace is never waited for twice.
    next_ = now * kRate / 1000000 + 1;
    return;
  }
  if (Deadline(next_) > now) source_->SleepUntilUs(Deadline(next_));
  ++next_;
}
