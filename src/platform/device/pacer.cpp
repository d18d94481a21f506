#include "platform/device/pacer.h"

#include <time.h>

#include <cerrno>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

uint64_t SystemRefreshSource::NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

void SystemRefreshSource::SleepUntilUs(uint64_t us) {
#ifdef __EMSCRIPTEN__
  // A browser's page has one thread: the wait gives it back to the browser, which draws the
  // canvas and takes input meanwhile, instead of spinning.
  uint64_t now = NowUs();
  if (us > now) emscripten_sleep(static_cast<unsigned>((us - now + 999) / 1000));
#else
  timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1000000);
  ts.tv_nsec = static_cast<long>(us % 1000000) * 1000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#endif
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
