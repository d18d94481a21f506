// The SDL device in a web browser: SDL's own browser backend draws the page on the canvas
// (through the software renderer, so that the canvas holds exactly the palette-expanded page,
// scaled by the page's stylesheet), plays the mixer through Web Audio and turns keys into the
// same messages as on the desktop. What the browser adds is here: the start tick comes from the
// page (a browser has no boot clock; the game asks once, at start-up, and a test's start tick
// is the value it gets then, however long the page took to load), and the application is
// active only while the page is both focused and visible.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/device/sdl.h"

class WebDevice : public SdlDevice {
 public:
  // GetTickCount gives startTick when first asked and counts real time from there.
  explicit WebDevice(uint32_t startTick);
  ~WebDevice() override;
  bool Init();

  uint32_t TickCountMs() override;
  bool PollEvent(DeviceEvent* ev) override;
  void Idle() override;
  void WaitEvent() override;
  bool HasFocus() override { return focused_ && visible_; }

  // The page was hidden or shown again (the browser's visibility change).
  void SetVisible(bool visible);

 private:
  // Moves what SDL has into queue_, folding its focus changes into the page's.
  bool Fill();
  void FocusChanged(bool before);

  uint32_t startTick_;
  bool ticking_ = false;
  uint32_t startMs_ = 0;
  bool focused_ = true;
  bool visible_ = true;
  std::deque<DeviceEvent> queue_;
};
