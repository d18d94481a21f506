#include "web/web_device.h"

#include <emscripten/html5.h>

extern "C" void vortane_page_nap(int ms);  // library.js

namespace {

EM_BOOL OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* self) {
  static_cast<WebDevice*>(self)->SetVisible(e->hidden == 0);
  return EM_FALSE;
}

}  // namespace

// The canvas holds the page at its own size.
WebDevice::WebDevice(uint32_t startTick)
    : SdlDevice(SdlOptions{.fullscreen = false, .scale = 1}), startTick_(startTick) {}

WebDevice::~WebDevice() {
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
}

bool WebDevice::Init() {
  if (!SdlDevice::Init()) return false;
  EmscriptenVisibilityChangeEvent state;
  if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) {
    visible_ = state.hidden == 0;
  }
  emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
  return true;
}

// One reading of the clock: two could straddle a millisecond, and the first answer would then
// be startTick + 1, which is another game.
uint32_t WebDevice::TickCountMs() {
  uint32_t now = TimeMs();
  if (!ticking_) {
    ticking_ = true;
    startMs_ = now;
  }
  return startTick_ + (now - startMs_);
}

void WebDevice::FocusChanged(bool before) {
  if (HasFocus() != before) {
    queue_.push_back(DeviceEvent{DeviceEvent::kFocus, HasFocus() ? 1 : 0});
  }
}

void WebDevice::SetVisible(bool visible) {
  bool before = HasFocus();
  visible_ = visible;
  FocusChanged(before);
}

bool WebDevice::Fill() {
  DeviceEvent ev;
  while (queue_.empty() && SdlDevice::PollEvent(&ev)) {
    if (ev.type == DeviceEvent::kFocus) {
      bool before = HasFocus();
      focused_ = ev.value != 0;
      FocusChanged(before);
    } else {
      queue_.push_back(ev);
    }
  }
  return !queue_.empty();
}

bool WebDevice::PollEvent(DeviceEvent* ev) {
  if (!Fill()) return false;
  *ev = queue_.front();
  queue_.pop_front();
  return true;
}

// As on the desktop, a millisecond away from the loop, without the browser's 4 ms floor.
void WebDevice::Idle() {
  vortane_page_nap(1);
}

// SDL's own wait would not see a visibility change: look at both, yielding to the browser.
void WebDevice::WaitEvent() {
  while (!Fill()) Sleep(10);
}
