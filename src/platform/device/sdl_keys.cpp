// The SDL device's keys: what each key and controller button stands for, as the defaults and
// the player's bindings say, and the desktop keys' own work (levels, mute, screenshot).
#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "platform/audio/mixer.h"
#include "platform/device/key_actions.h"
#include "platform/device/sdl.h"
#include "platform/device/sdl_parts.h"
#include "platform/safe_open.h"

namespace {

// A keypad key is bound by its place, whatever Num Lock makes it report.
int32_t BindingCode(SDL_Keycode sym, SDL_Scancode scancode) {
  // The range covers the whole keypad block, Enter included. Keypad 8 gives one code whether Num
  // Lock makes it a digit or an arrow, and it is the code SDL gives for the name "Keypad 8".
  if (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) {
    return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
  return sym;
}

// The names in a comma-separated list; a lone "," is the comma key itself.
std::vector<std::string> SplitNames(std::string_view list) {
  std::vector<std::string> names;
  if (list == ",") return {","};
  // Spaces around a name go and those inside it stay, so "Left Shift, A" gives two names. An empty
  // part before a comma is kept as an empty name, which BindKeys refuses; a single trailing comma
  // adds nothing.
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

int FindAction(std::string_view name) {
  for (int i = 0; i < kKeyActionCount; ++i) {
    if (name == kKeyActions[i].name) return i;
  }
  return -1;
}

// The d-pad is the arrows, together with the stick; it is not bound button by button.
bool IsDpad(int button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

}  // namespace

// Lays down the defaults, then applies the player's bindings in order, so of two key bindings that
// name the same key the later one gets it.
void SdlDevice::BindKeys(const std::vector<SdlBinding>& bindings) {
  keyActions_.clear();
  buttonActions_.assign(SDL_CONTROLLER_BUTTON_MAX, {});
  // Keeps one entry per key code, the latest action winning; TranslateKey stops at the first
  // match, so a second entry would never be seen.
  auto setKey = [&](int32_t code, int action) {
    for (auto& [c, a] : keyActions_) {
      if (c == code) {
        a = action;
        return;
      }
    }
    keyActions_.emplace_back(code, action);
  };
  auto hasKey = [&](int32_t code) {
    return std::any_of(keyActions_.begin(), keyActions_.end(),
                       [&](const auto& entry) { return entry.first == code; });
  };
  // Game keys need no entry while they mean what they always did; desktop keys do.
  for (int i = 0; i < kKeyActionCount; ++i) {
    if (kKeyActions[i].desktop != DesktopKey::kNone) {
      for (const std::string& name : SplitNames(kKeyActions[i].keys)) {
        setKey(SDL_GetKeyFromName(name.c_str()), i);
      }
    }
    for (const std::string& name : SplitNames(kKeyActions[i].buttons)) {
      int b = SDL_GameControllerGetButtonFromString(name.c_str());
      // A name SDL does not know gives a negative number, which must not index the list. A button
      // listed under several actions does them all, in table order.
      if (b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX) buttonActions_[b].push_back(i);
    }
  }
  for (const SdlBinding& binding : bindings) {
    bool pad = binding.name.rfind("pad.", 0) == 0;
    // Both prefixes are four characters long, so what follows is the action's name. A name without
    // "pad." is read as a key binding, and substr throws on one shorter than four characters.
    std::string_view actionName = std::string_view(binding.name).substr(4);
    auto warn = [&](const std::string& why) {
      bindingWarnings_.push_back(binding.where + ": " + binding.name + ": " + why +
                                 "; the keys it had stay");
    };
    int action = FindAction(actionName);
    if (action < 0) {
      std::string known;
      for (const KeyAction& a : kKeyActions)
        known += std::string(known.empty() ? "" : " ") + a.name;
      warn("no such key to bind " + QuoteForMessage(actionName) + " (there are: " + known + ")");
      continue;
    }
    // Every name is checked before anything changes, so one bad name leaves the action's earlier
    // keys whole. Only the first bad name is reported.
    std::vector<int32_t> codes;
    std::string bad;
    std::vector<std::string> names =
        binding.value == "none" ? std::vector<std::string>{} : SplitNames(binding.value);
    if (binding.value.empty()) bad = "no key given (\"none\" for none)";
    for (const std::string& name : names) {
      int32_t code = pad ? SDL_GameControllerGetButtonFromString(name.c_str())
                         : SDL_GetKeyFromName(name.c_str());
      // The d-pad is refused because TranslatePad sends its buttons to PadDirection, and an action
      // bound there would never run.
      bool known = pad ? code > SDL_CONTROLLER_BUTTON_INVALID && code < SDL_CONTROLLER_BUTTON_MAX &&
                             !IsDpad(code)
                       : code != SDLK_UNKNOWN && !name.empty();
      if (!known && bad.empty()) {
        bad = pad ? "no controller button is named " + QuoteForMessage(name) +
                        " (SDL's names: a b x y back guide start leftstick rightstick "
                        "leftshoulder rightshoulder; the d-pad is the arrows)"
                  : "no key is named " + QuoteForMessage(name) +
                        " (SDL's key names, as Space, Left Shift, Keypad 8, A)";
      }
      codes.push_back(code);
    }
    if (!bad.empty()) {
      warn(bad);
      continue;
    }
    if (pad) {
      // The action leaves every button it was on, while other actions on those buttons stay.
      for (std::vector<int>& actions : buttonActions_) {
        actions.erase(std::remove(actions.begin(), actions.end(), action), actions.end());
      }
      for (int32_t b : codes) buttonActions_[b].push_back(action);
      continue;
    }
    // The action's keys so far mean nothing now, unless something else has them.
    for (auto& [c, a] : keyActions_) {
      // The entry stays, marked -1, because without one TranslateKey would fall back to the key's
      // own VK code.
      if (a == action) a = -1;
    }
    for (const std::string& name : SplitNames(kKeyActions[action].keys)) {
      int32_t code = SDL_GetKeyFromName(name.c_str());
      // A default game key usually has no entry, so it needs one to be silenced. A key that has an
      // entry belongs to another action or is already off. This comes before the new keys are set,
      // so a default named again in the binding ends up working.
      if (!hasKey(code)) setKey(code, -1);
    }
    for (int32_t code : codes) setKey(code, action);
  }
}

bool SdlDevice::TranslateKey(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  // Only events of other kinds give false; a key event that sends the game nothing still gives
  // true.
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
  bool down = e.type == SDL_KEYDOWN;
  int32_t code = BindingCode(e.key.keysym.sym, e.key.keysym.scancode);
  int vk = VirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
  for (const auto& [c, action] : keyActions_) {
    if (c != code) continue;
    if (action < 0) return true;
    const KeyAction& a = kKeyActions[action];
    if (a.desktop != DesktopKey::kNone) {
      // Held, a level key keeps stepping; the others act once a press.
      bool level = a.desktop != DesktopKey::kMute && a.desktop != DesktopKey::kScreenshot;
      if (down && (e.key.repeat == 0 || level)) DesktopKeyDown(static_cast<int>(a.desktop));
      return true;
    }
    // A bound key sends its action's code in place of its own; a key with no entry keeps what
    // VirtualKey gave.
    vk = a.vk;
    break;
  }
  if (vk == 0) return true;
  // Auto-repeats are queued like first presses. The character below follows its key message and
  // goes by the bound code, so a key bound to an action that sends Return also types 13.
  pending_.push_back(DeviceEvent{down ? DeviceEvent::kKeyDown : DeviceEvent::kKeyUp, vk});
  // Text input has no Backspace or Return; they type as their control codes.
  if (down && (vk == VK_BACK || vk == VK_RETURN)) {
    pending_.push_back(DeviceEvent{DeviceEvent::kChar, vk});
  }
  return true;
}

void SdlDevice::PadButton(int button, bool down) {
  if (button < 0 || button >= static_cast<int>(buttonActions_.size())) return;
  for (int action : buttonActions_[button]) {
    const KeyAction& a = kKeyActions[action];
    if (a.desktop == DesktopKey::kNone) {
      PadKey(a.vk, down);
    } else if (down) {
      // Works on the press alone, and a held button does not repeat, so a level moves one step per
      // press.
      DesktopKeyDown(static_cast<int>(a.desktop));
    }
  }
}

void SdlDevice::DesktopKeyDown(int key) {
  // A level key also ends a mute: the player wants to hear the change.
  auto step = [this](int* level, int by) {
    *level = std::clamp(*level + by, 0, 100);
    // This happens even when the level is already at 0 or 100 and cannot move.
    mute_ = false;
  };
  switch (static_cast<DesktopKey>(key)) {
    case DesktopKey::kMusicDown:
      step(&musicVolume_, -kVolumeStep);
      break;
    case DesktopKey::kMusicUp:
      step(&musicVolume_, kVolumeStep);
      break;
    case DesktopKey::kEffectsDown:
      step(&effectsVolume_, -kVolumeStep);
      break;
    case DesktopKey::kEffectsUp:
      step(&effectsVolume_, kVolumeStep);
      break;
    case DesktopKey::kMute:
      mute_ = !mute_;
      break;
    case DesktopKey::kScreenshot:
      // Hands over the page and palette kept from the last Present. No level changed, so
      // ApplyLevels is skipped.
      if (onScreenshot_) onScreenshot_(page_.data(), palette_);
      return;
    case DesktopKey::kNone:
      return;
  }
  ApplyLevels();
}

// Muting sends zero gains but leaves the percentages alone, so ending the mute brings the old
// levels back.
void SdlDevice::ApplyLevels() {
  audio::SetLevels(mute_ ? 0 : audio::GainForPercent(musicVolume_),
                   mute_ ? 0 : audio::GainForPercent(effectsVolume_));
}
