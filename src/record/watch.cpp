/*
 * Plays a recording in a window for a viewer. Load reads the file and notes whether this build and
 * data made it; Run then shows that refusal, or runs the whole game with a player as its device
 * and reports how it ended. The player hands each clock step to a paced host, which sleeps until
 * the step is due and handles the viewer's keys meanwhile. A viewer's stop reaches the game as a
 * quit event, so the game leaves by its usual way.
 */
#include "record/watch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontend/modes.h"
#include "platform/locations.h"
#include "platform/window.h"
#include "record/check.h"
#include "record/player.h"
#include "record/user_files.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"

namespace rec {
namespace {

constexpr const char* kCaption = "Vortane: watching a recording";
constexpr uint32_t kPumpEveryMs = 5;
// Behind by more than this (a slow machine, a box shown), the pace starts again from now
// instead of rushing to catch up.
constexpr uint32_t kMaxBehindMs = 250;
constexpr int kSpeeds[] = {1, 2, 4, 8, 0};  // keys 1 to 5; 0: as fast as possible

// The recorded clock at the window's pace, under the viewer's keys.
class PacedHost : public PlaybackHost {
 public:
  explicit PacedHost(Device& window) : dev_(window), baseWall_(window.TimeMs()) {}

  // Returning lets the game go on, so waiting in here is what sets the pace. Pausing takes hold
  // only at a frame's start, never in the middle of a frame.
  void ShowTime(uint32_t ms, bool frameStart) override {
    Pump();
    if (frameStart && (paused_ || stepping_)) {
      stepping_ = false;
      // Each press of the right key adds a step. One is used up per frame while paused_ stays set,
      // so the next frame's start waits here again.
      while (paused_ && steps_ == 0 && !stop_) {
        dev_.Sleep(kPumpEveryMs);
        Pump();
      }
      if (steps_ > 0) {
        --steps_;
        stepping_ = true;  // pause again at the frame after this one
      }
      // The time spent paused must not count as being behind.
      Rebase(ms);
    }
    // Set before the loop because Pump rebases on it when a key changes the speed or the pause.
    shown_ = ms;
    if (speed_ == 0 || stop_) return;
    for (;;) {
      uint32_t now = dev_.TimeMs();
      // At speed 4, with base 1000 at wall time 50000, recorded time 1400 is due at 50000 + 400 /
      // 4 = 50100. Speed 0 has returned before the division.
      uint64_t target = baseWall_ + (uint64_t{ms} - baseMs_) / static_cast<uint64_t>(speed_);
      if (now >= target) {
        if (now - target > kMaxBehindMs) Rebase(ms);
        return;
      }
      // Short naps keep the keys responsive during a long wait.
      dev_.Sleep(static_cast<uint32_t>(std::min<uint64_t>(target - now, kPumpEveryMs)));
      Pump();
      if (stop_ || speed_ == 0) return;
    }
  }

  bool Outside(DeviceEvent* ev) override {
    Pump();
    // The quit is handed over once; later calls report nothing more.
    if (!stop_ || quitSent_) return false;
    quitSent_ = true;
    *ev = {DeviceEvent::kQuit, 0};
    return true;
  }

  void WaitOutside() override {
    while (!stop_) {
      dev_.Sleep(kPumpEveryMs * 4);
      Pump();
    }
  }

  void Mismatch(uint32_t frame) override {
    std::string text = "The game no longer follows the recording: its state differs at frame " +
                       std::to_string(frame) + ". This build or its data is not the one that " +
                       "recorded it.";
    std::fprintf(stderr, "vortane: %s\n", text.c_str());
    dev_.MessageBox(nullptr, text.c_str(), kCaption, MB_OK);
    // Keeps StoppedByViewer false although stop_ is set as well, so Run reports a difference.
    mismatch_ = true;
    stop_ = true;
  }

  bool StoppedByViewer() const { return stop_ && !mismatch_; }

 private:
  void Rebase(uint32_t ms) {
    baseMs_ = ms;
    baseWall_ = dev_.TimeMs();
  }

  // The viewer's keys; the game's own input is not the game's while it is watched.
  void Pump() {
    DeviceEvent ev;
    // Drains the window's queue; keys without a meaning here are dropped and do not reach the
    // game.
    while (dev_.PollEvent(&ev)) {
      if (ev.type == DeviceEvent::kClose || ev.type == DeviceEvent::kQuit) stop_ = true;
      if (ev.type != DeviceEvent::kKeyDown) continue;
      if (ev.value == VK_ESCAPE) {
        stop_ = true;
      } else if (ev.value == VK_SPACE) {
        paused_ = !paused_;
        steps_ = 0;
        Rebase(shown_);
      } else if (ev.value == VK_RIGHT && paused_) {
        ++steps_;
      } else if (ev.value >= '1' && ev.value <= '5') {
        speed_ = kSpeeds[ev.value - '1'];
        // Starts the new speed from the time now shown. Without this, 10000 ms played at speed 1
        // would count as only 5000 ms of wall time at speed 2, and the pace would be far behind.
        Rebase(shown_);
      }
    }
  }

  Device& dev_;
  uint32_t baseMs_ = 0;  // the recorded clock at baseWall_
  uint32_t baseWall_;
  uint32_t shown_ = 0;
  int speed_ = 1;
  bool paused_ = false;
  bool stepping_ = false;
  int steps_ = 0;
  bool stop_ = false;
  bool mismatch_ = false;
  bool quitSent_ = false;
};

Player* gPlayer = nullptr;
uint32_t gFrames = 0;

void OnFrame() {
  ++gFrames;
  if (gPlayer != nullptr) gPlayer->FrameEnded(gFrames);
}

}  // namespace

// False means the file could not be read. A recording from another build or data still returns
// true, with refusal_ filled for Run to show; force empties it again.
bool Watch::Load(const std::string& path, bool force, const std::string& program, bool sound) {
  path_ = path;
  std::string error;
  if (!ReadRecordingFile(path, rec_, error, true)) {
    std::fprintf(stderr, "vortane: %s\n", error.c_str());
    return false;
  }
  if (std::string note = UncheckedNote(rec_); !note.empty()) {
    std::fprintf(stderr, "vortane: %s: %s\n", path.c_str(), note.c_str());
  }
  std::vector<std::string> differ = MadeByDifferences(rec_, program, sound);
  for (const std::string& line : differ) {
    std::fprintf(stderr, "vortane: %s: %s\n", path.c_str(), line.c_str());
    refusal_ += line + "\n";
  }
  if (!differ.empty()) {
    if (!force) {
      refusal_ += "It was not made by this build and data (--force plays it).";
      std::fprintf(stderr, "vortane: %s was not made by this build and data (--force plays it)\n",
                   path.c_str());
      return true;  // said in a box as well, once there is a window
    }
    refusal_.clear();
    std::fprintf(stderr, "vortane: playing it all the same (--force)\n");
  }
  if (!rec_.Ended) {
    std::fprintf(stderr, "vortane: %s has no end (cut short): it plays to its last frame\n",
                 path.c_str());
  }
  if (refusal_.empty())
    std::fprintf(stderr, "vortane: watching %s: %s\n", path.c_str(), kWatchKeys);
  return true;
}

int Watch::Run(Device& window) {
  if (!refusal_.empty()) {
    window.MessageBox(nullptr, refusal_.c_str(), kCaption, MB_OK);
    return kPlaybackRefused;
  }
  // The table the recorded game found, in a folder of its own: the player's own is never read
  // or written by a playback.
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "vortane-watch-XXXXXX").string();
  // Replaces the X's in folder in place, so the string holds the real path from here on.
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("vortane: a folder for the playback");
    return kPlaybackRefused;
  }
  if (rec_.Scores) {
    std::ofstream(fs::path(folder) / "high.scr", std::ios::binary)
        .write(reinterpret_cast<const char*>(rec_.Scores->data()),
               static_cast<std::streamsize>(rec_.Scores->size()));
  }
  FileLocations at = CurrentFileLocations();
  at.userDir = folder;
  SetFileLocations(at);

  PacedHost host(window);
  Player player(rec_, window, host);
  PlaybackFiles files(rec_);
  // Older recordings carry no list of file accesses, so for them the game reads the table written
  // to the folder above.
  if (rec_.Version >= 2) SetUserFileIo(&files);
  gPlayer = &player;
  gFrames = 0;
  SetDevice(&player);
  FrameTrace = OnFrame;
  int code = WinMain(nullptr, nullptr, nullptr, 1);
  if (FatalPending != 0) code = 1;
  // The hooks and the device point at locals of this function and must be gone before it returns.
  FrameTrace = nullptr;
  SetUserFileIo(nullptr);
  gPlayer = nullptr;
  SetDevice(nullptr);
  std::error_code ec;
  // With an error code a failed removal does not throw, and the result of the playback still gets
  // reported.
  fs::remove_all(folder, ec);

  std::string said;
  int result = kPlayedAsRecorded;
  // The order matters: a viewer's stop or a cut recording also ends with other counts than a full
  // run, so both are ruled out before the counts are compared. Neither changes the result from
  // kPlayedAsRecorded.
  if (player.FirstMismatch()) {
    result = kPlaybackDiffers;  // said when it happened
  } else if (host.StoppedByViewer()) {
    said = "Stopped after " + std::to_string(gFrames) + " of the recording's " +
           std::to_string(rec_.FrameStart.size()) + " frames.";
  } else if (!rec_.Ended) {
    said = "The recording ends here, cut short after " + std::to_string(gFrames) + " frames.";
  } else if (gFrames != rec_.EndFrames || !player.AllTaken() || !files.Mismatch().empty() ||
             (rec_.ExitCode && *rec_.ExitCode != code)) {
    said = "The game went otherwise than recorded: it ended after " + std::to_string(gFrames) +
           " frames with exit code " + std::to_string(code) + ", the recorded game after " +
           std::to_string(rec_.EndFrames) +
           (rec_.ExitCode ? " with exit code " + std::to_string(*rec_.ExitCode) : std::string()) +
           ".";
    result = kPlaybackDiffers;
  } else {
    said = "The recording has ended: " + std::to_string(gFrames) + " frames, as recorded.";
  }
  if (!said.empty()) {
    std::fprintf(stderr, "vortane: %s\n", said.c_str());
    window.MessageBox(nullptr, said.c_str(), kCaption, MB_OK);
  }
  return result;
}

}  // namespace rec
