#include "platform/device/sdl.h"

#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/mixer.h"
#include "platform/device/sdl_display.h"
#include "platform/device/sdl_parts.h"
#include "platform/internal.h"
#include "platform/window.h"

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;
// Both the buffer size asked of SDL and the most frames AudioCallback requests from the game in
// one call.
constexpr int kMaxAudioFrames = 1024;

// Whole microseconds on the given clock, the rest cut off: 2 s and 500,000,900 ns give 2,500,000.
uint64_t MonotonicUs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

}  // namespace

namespace {

SdlOptions WindowOptions(bool fullscreen) {
  SdlOptions options;
  options.fullscreen = fullscreen;
  return options;
}

}  // namespace

SdlDevice::SdlDevice(bool fullscreen) : SdlDevice(WindowOptions(fullscreen)) {}

SdlDevice::SdlDevice(const SdlOptions& options)
    : sdl_(std::make_unique<Handles>()),
      fullscreen_(options.fullscreen),
      scale_(options.scale),
      sound_(options.sound),
      icon_(options.icon),
      onModeChange_(options.onModeChange),
      lut_(256, 0xFF000000u),
      page_(static_cast<size_t>(kPageW) * kPageH, 0),
      dirty_(kPageH, 0),
      argb_(static_cast<size_t>(kPageW) * kPageH, 0xFF000000u),
      musicVolume_(std::clamp(options.musicVolume, 0, 100)),
      effectsVolume_(std::clamp(options.effectsVolume, 0, 100)),
      mute_(options.mute),
      vsyncWanted_(options.vsync),
      windowPlace_(options.window),
      onScreenshot_(options.onScreenshot) {
  BindKeys(options.bindings);
  ApplyLevels();
}

SdlDevice::~SdlDevice() {
  if (platform::InstalledDevice() == this) SetDevice(nullptr);
  CloseAudio();
  audio::SetLevels(audio::GainForPercent(100), audio::GainForPercent(100));
  ClosePads();
  ClosePresent();
  sdl_->window.reset();
  if (videoUp_) SDL_Quit();
}

SDL_Window* SdlDevice::Window() const {
  return sdl_->window.get();
}

bool SdlDevice::Init() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool chosen = asked == nullptr || asked[0] == '\0';
  if (chosen) sdl::ChooseVideoDriver();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // The driver we picked failed: say why in the player's words rather than SDL's.
    error_ = chosen ? sdl::NoDisplayReason() : SDL_GetError();
    SDL_Quit();  // what SDL_Init did set up (its D-Bus connection) goes too
    return false;
  }
  videoUp_ = true;
  // With no display SDL may settle for a driver that shows nothing; a player would see a game
  // running invisibly. Only SDL_VIDEODRIVER may ask for one.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (chosen && driver != nullptr &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    error_ = sdl::NoDisplayReason();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel
  Uint32 flags = SDL_WINDOW_SHOWN;
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int w = kPageW;
  int h = kPageH;
  SDL_Rect bounds;
  if (!fullscreen_) {
#ifndef __EMSCRIPTEN__
    // In a browser the window is the canvas, whose size the page's stylesheet scales.
    flags |= SDL_WINDOW_RESIZABLE;
#endif
    WindowedSize(&w, &h, true);
    WindowedPosition(w, h, &x, &y);
    WantPosition(x, y);
  } else {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    // The window already covers the screen before it asks to be full screen: on X11 without
    // a window manager nobody grants that request, yet SDL then takes the window for the
    // screen's size and would draw the page mostly outside it.
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      x = bounds.x;
      y = bounds.y;
      w = bounds.w;
      h = bounds.h;
    }
  }
  // A window made for the surface would be made again, at some cost, for a GL renderer.
  if (!SurfaceFirst()) flags |= SDL_WINDOW_OPENGL;
  if (!OpenWindow(x, y, w, h, flags)) {
    error_ = SDL_GetError();
    return false;
  }
  if (icon_ != nullptr) {
    const sdl::Surface icon(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(icon_), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_ARGB8888));
    if (icon != nullptr) SDL_SetWindowIcon(sdl_->window.get(), icon.get());
  }
  if (!OpenPresent()) return false;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  OpenPads();
  focus_ = (SDL_GetWindowFlags(sdl_->window.get()) & SDL_WINDOW_INPUT_FOCUS) != 0 || !fullscreen_;
  Redraw();
  return true;
}

// The scancode is tried first and the key code after it, because with Num Lock off the keypad must
// still give digits rather than whatever the layout says.
int SdlDevice::VirtualKey(int32_t key, int32_t scancode) {
  // The keypad by position, whatever Num Lock says.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    // Both ranges run without gaps: keypad 7 gives VK_NUMPAD1 + 6, which is VK_NUMPAD7. SDL places
    // keypad 0 after 9, so it needs its own case below.
    return VK_NUMPAD1 + (scancode - SDL_SCANCODE_KP_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    default:
      break;
  }
  // SDL names letters by their lower-case code, while the VK codes are the capitals: d gives 'A' +
  // 3, which is 'D'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    // Punctuation, as a US keyboard reports it.
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_QUOTE:
      return 222;
    default:
      return 0;
  }
}

void SdlDevice::Translate(const void* raw) {
  if (TakeAltEnter(raw) || TranslateKey(raw) || TranslatePad(raw)) return;
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_TEXTINPUT:
      for (const char* c = e.text.text; *c != '\0'; ++c) {
        unsigned char ch = static_cast<unsigned char>(*c);
        if (ch >= 32 && ch < 127) pending_.push_back(DeviceEvent{DeviceEvent::kChar, ch});
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MOVED) SettlePosition();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!focus_) pending_.push_back(DeviceEvent{DeviceEvent::kFocus, 1});
          focus_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (focus_) pending_.push_back(DeviceEvent{DeviceEvent::kFocus, 0});
          focus_ = false;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          pending_.push_back(DeviceEvent{DeviceEvent::kClose, 0});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      pending_.push_back(DeviceEvent{DeviceEvent::kClose, 0});
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The driver dropped our texture: make it again and show the page once more.
      ResetPresent();
      break;
    case SDL_RENDER_TARGETS_RESET:
      Redraw();
      break;
    default:
      break;
  }
}

// Many SDL events translate to nothing, so it keeps reading until one queues something or SDL runs
// dry. When one event queued two, such as Return's key and character, the second is handed out by
// the next call before SDL is asked again. On false, ev is left untouched.
bool SdlDevice::PollEvent(DeviceEvent* ev) {
  if (pending_.empty() && videoUp_) {
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) Translate(&e);
  }
  if (pending_.empty()) return false;
  *ev = pending_.front();
  pending_.pop_front();
  return true;
}

// Nothing waits: sleep until the loop's deadline, woken early by input, so that a frame costs
// one wake-up rather than one a millisecond. Without a deadline, a moment as ever.
void SdlDevice::Idle() {
  int32_t waitMs = 1;
  if (hasDeadline_) {
    // The frame is due once TimeMs() reaches the deadline; that many whole milliseconds from
    // now end at or after it, never before.
    waitMs = std::min(static_cast<int32_t>(deadlineMs_ - TimeMs()), kMaxIdleWaitMs);
    if (waitMs <= 0) return;
  }
  // SDL sleeps on the display's connection, except with a controller open, which it would poll
  // every millisecond: the controllers are read at the deadline instead.
  if (!videoUp_ || !sdl_->pads.empty()) {
    SDL_Delay(static_cast<Uint32>(waitMs));
    return;
  }
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, waitMs) != 0) Translate(&e);
}

void SdlDevice::SetIdleDeadline(bool has, uint32_t dueMs) {
  hasDeadline_ = has;
  deadlineMs_ = dueMs;
}

// Returns once something is queued, leaving it there for PollEvent; a timeout or an event that
// translates to nothing just goes round again. Without video no event can come, so it naps for 10
// ms and returns instead of blocking forever.
void SdlDevice::WaitEvent() {
  if (!videoUp_) {
    SDL_Delay(10);
    return;
  }
  while (pending_.empty()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100)) Translate(&e);
  }
}

// The 32-bit result wraps to 0 after 2^32 ms, about 49.7 days of the clock.
uint32_t SdlDevice::TimeMs() {
  return static_cast<uint32_t>(MonotonicUs(CLOCK_MONOTONIC) / 1000);
}

// Unlike TimeMs, this clock also counts the time the machine spent suspended.
uint32_t SdlDevice::TickCountMs() {
  return static_cast<uint32_t>(MonotonicUs(CLOCK_BOOTTIME) / 1000);
}

void SdlDevice::Sleep(uint32_t ms) {
  SDL_Delay(ms);
}

void SdlDevice::ScreenSize(int* width, int* height) {
  SDL_DisplayMode mode;
  if (videoUp_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = kPageW;
    *height = kPageH;
  }
}

void SdlDevice::SetDisplayActive(bool active) {
  if (sdl_->window.get() == nullptr) return;
  // Without the display the window steps aside, so that message boxes can be seen.
  if (active) {
    SDL_ShowWindow(sdl_->window.get());
    // Pending, the window is full screen already; SDL is told later.
    if (fullscreen_ && !fullscreenPending_) {
      SDL_SetWindowFullscreen(sdl_->window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_RaiseWindow(sdl_->window.get());
  } else {
    SettleFullscreen();
    if (fullscreen_) SDL_SetWindowFullscreen(sdl_->window.get(), 0);
    SDL_HideWindow(sdl_->window.get());
  }
}

void SdlDevice::ShowCursor(bool show) {
  if (videoUp_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Runs on SDL's audio thread. A frame is 4 bytes, two 16-bit samples, so 4,096 bytes are 1,024
// frames. A larger request is split: 2,500 frames become calls for 1,024, 1,024 and 452.
void SdlDevice::AudioCallback(void* self, uint8_t* stream, int len) {
  auto* dev = static_cast<SdlDevice*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  int frames = len / 4;
  if (dev->audioFn_ == nullptr) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  while (frames > 0) {
    int n = std::min(frames, kMaxAudioFrames);
    dev->audioFn_(dev->audioUser_, out, n);
    out += n * 2;
    frames -= n;
  }
}

namespace {

// ALSA tells of every card it fails to find on stderr, lines a player cannot act on; while SDL
// looks for a sound device they go nowhere, and the device's own note says what counts.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the old stderr was saved, since otherwise it could not be put back.
    // Descriptor 2 then refers to /dev/null by itself, so the extra descriptor can be closed.
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

}  // namespace

// Replaces any device already open. With no callback given or sound switched off it returns false
// before touching the current one.
bool SdlDevice::OpenAudio(int wantedRate, AudioRenderFn fn, void* user, int* actualRate) {
  if (fn == nullptr || !sound_) return false;
  CloseAudio();
  SDL_AudioSpec want = {};
  want.freq = wantedRate > 0 ? wantedRate : 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kMaxAudioFrames;
  want.callback = &SdlDevice::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have = {};
  // Set before the device is opened, so the callback finds them in place from its first run.
  audioFn_ = fn;
  audioUser_ = user;
  {
    // Lives only in this block: stderr is back before the note below is printed.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      // Only the rate may differ from the request. SDL converts format and channels itself, which
      // keeps AudioCallback's 4 bytes a frame true.
      audioDev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      // Undoes the SDL_InitSubSystem above; CloseAudio would not, as it returns early when
      // audioDev_ is 0.
      if (audioDev_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (audioDev_ == 0) {
    audioFn_ = nullptr;
    audioUser_ = nullptr;
    if (!toldNoSound_) {
      std::fprintf(stderr, "vortane: no sound device (%s); playing without sound\n",
                   SDL_GetError());
      toldNoSound_ = true;
    }
    return false;
  }
  if (actualRate != nullptr) *actualRate = have.freq;
  // SDL opens devices paused; this starts the callbacks.
  SDL_PauseAudioDevice(audioDev_, 0);
  return true;
}

// The callback is cleared only after the device has closed, so a running AudioCallback cannot lose
// it halfway. A second call finds audioDev_ at 0 and does nothing.
void SdlDevice::CloseAudio() {
  if (audioDev_ == 0) return;
  SDL_CloseAudioDevice(audioDev_);  // waits for a running callback
  audioDev_ = 0;
  audioFn_ = nullptr;
  audioUser_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlDevice::LockAudio() {
  if (audioDev_ != 0) SDL_LockAudioDevice(audioDev_);
}

void SdlDevice::UnlockAudio() {
  if (audioDev_ != 0) SDL_UnlockAudioDevice(audioDev_);
}

// The icon is picked by bits 4 to 7 of type, and other flags are ignored. The box has a single
// button, so the answer is IDOK whatever buttons type asks for; if SDL cannot show it, the text
// goes to stderr.
int SdlDevice::MessageBox(HWND owner, const char* text, const char* caption, uint32_t type) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  SDL_Window* parent = owner != nullptr ? sdl_->window.get() : nullptr;
  if (SDL_ShowSimpleMessageBox(flags, caption, text, parent) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
  return IDOK;
}

void SdlDevice::DebugOutput(const char* /*text*/) {}

uint32_t SdlDevice::Joystick(uint32_t id, JOYINFOEX* info) {
  // The first controller also reads as the joystick; the game's play comes through the keys.
  if (id != JOYSTICKID1 || sdl_->pads.empty()) return JOYERR_UNPLUGGED;
  SDL_GameController* pad = sdl_->pads.front().get();
  auto axis = [&](SDL_GameControllerAxis a) {
    // Shifts SDL's signed range to an unsigned one: -32,768 becomes 0, the middle 32,768, and
    // 32,767 becomes 65,535.
    return static_cast<DWORD>(SDL_GameControllerGetAxis(pad, a) + 32768);
  };
  info->dwXpos = axis(SDL_CONTROLLER_AXIS_LEFTX);
  info->dwYpos = axis(SDL_CONTROLLER_AXIS_LEFTY);
  info->dwButtons = (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) ? JOY_BUTTON1 : 0) |
                    (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B) ? JOY_BUTTON2 : 0);
  return JOYERR_NOERROR;
}
