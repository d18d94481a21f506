// The SDL device's game controllers: every one plugged in, at start or later, plays through
// the keys the game already reads.
#include <SDL.h>

#include <algorithm>

#include "platform/device/sdl.h"
#include "platform/device/sdl_parts.h"
#include "platform/window.h"

namespace {

// A stick this far from the middle (of 32,767) counts as pushed; less is the stick's own wobble.
constexpr int kDeadZone = 12000;

constexpr int kDpad = 0;
constexpr int kStick = 1;

}  // namespace

void SdlDevice::OpenPads() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
      SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    return;
  }
  // Those already plugged in arrive as SDL_CONTROLLERDEVICEADDED too.
  SDL_GameControllerEventState(SDL_ENABLE);
}

void SdlDevice::ClosePads() {
  sdl_->pads.clear();
}

void SdlDevice::PadKey(int vk, bool down) {
  pending_.push_back(DeviceEvent{down ? DeviceEvent::kKeyDown : DeviceEvent::kKeyUp, vk});
  if (down && vk == VK_RETURN) pending_.push_back(DeviceEvent{DeviceEvent::kChar, VK_RETURN});
}

void SdlDevice::PadDirection(int source, int axis, int value) {
  padDir_[source][axis] = value;
  // An arrow is held while the d-pad or the stick points its way.
  const int keys[4] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
  for (int i = 0; i < 4; ++i) {
    int a = i / 2;
    int want = i % 2 == 0 ? -1 : 1;
    bool held = padDir_[kDpad][a] == want || padDir_[kStick][a] == want;
    if (held != padArrowDown_[i]) {
      padArrowDown_[i] = held;
      PadKey(keys[i], held);
    }
  }
}

bool SdlDevice::TranslatePad(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // Opening one already open gives it again, with one more reference to close.
      sdl::GameController pad(SDL_GameControllerOpen(e.cdevice.which));
      if (pad != nullptr &&
          std::find(sdl_->pads.begin(), sdl_->pads.end(), pad) == sdl_->pads.end()) {
        sdl_->pads.push_back(std::move(pad));
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which);
      auto it = std::find_if(sdl_->pads.begin(), sdl_->pads.end(),
                             [pad](const sdl::GameController& p) { return p.get() == pad; });
      if (it != sdl_->pads.end()) sdl_->pads.erase(it);
      // Nothing stays held by a controller that is gone.
      for (int s = 0; s < 2; ++s) {
        for (int a = 0; a < 2; ++a) PadDirection(s, a, 0);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          PadDirection(kDpad, 0, down ? -1 : 0);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          PadDirection(kDpad, 0, down ? 1 : 0);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          PadDirection(kDpad, 1, down ? -1 : 0);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          PadDirection(kDpad, 1, down ? 1 : 0);
          break;
        default:
          PadButton(e.cbutton.button, down);
          break;
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? 0
                 : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1
                                                             : -1;
      if (axis < 0) return true;
      int value = e.caxis.value <= -kDeadZone ? -1 : e.caxis.value >= kDeadZone ? 1 : 0;
      if (value != padDir_[kStick][axis]) PadDirection(kStick, axis, value);
      return true;
    }
    default:
      return false;
  }
}
