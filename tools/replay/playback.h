// Playing a recording back on the headless device: the device's clock, with its audio and the
// script's timed lines, is the recorded clock (the player moves it), and the run ends at the
// stop time or when the game ends.
#pragma once

#include "platform/device/headless.h"
#include "record/player.h"

namespace replay {

class HeadlessHost : public rec::PlaybackHost {
 public:
  explicit HeadlessHost(HeadlessDevice& device) : dev_(device) {}
  void ShowTime(uint32_t ms, bool /*frameStart*/) override {
    if (ms > dev_.NowMs()) dev_.Advance(ms - dev_.NowMs());
  }
  bool Outside(DeviceEvent* ev) override { return dev_.PollEvent(ev); }
  void WaitOutside() override { dev_.WaitEvent(); }
  void LoseSurfaces() override { dev_.LoseSurfacesNow(); }

 private:
  HeadlessDevice& dev_;
};

}  // namespace replay
