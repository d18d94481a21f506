// A recording of a game as a person played it: what the program received from outside that the
// game does not determine itself, each at the point of the run where the game took it. Text,
// one item a line, in the order of the run; README.md ("Recordings") describes the format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace rec {

constexpr const char* kFormatName = "vortane-recording";
constexpr int kFormatVersion = 1;

enum class MessageKind { KeyDown, KeyUp, Char, Focus, Close, Quit, LoseSurfaces };

// A message the game took after Frame frames had run (0: before the first), once Idle passes
// of the loop since that frame had found nothing waiting.
struct Message {
  uint32_t Frame = 0;
  uint32_t Idle = 0;
  MessageKind Kind = MessageKind::Close;
  int32_t Value = 0;  // virtual-key code, character code, focus 0/1 or exit code
};

// A clock value the game read after frame Frame ended and before the loop looked for messages
// again (the frame-rate report).
struct ClockRead {
  uint32_t Frame = 0;
  uint32_t Ms = 0;
};

struct Checkpoint {
  uint32_t Frame = 0;
  uint32_t Sum = 0;  // StateChecksum after that frame
};

struct Recording {
  bool Focus = true;                           // the window had the focus at start
  std::optional<std::vector<uint8_t>> Scores;  // high.scr as the game found it; none: no file
  std::vector<uint32_t> Ticks;                 // the GetTickCount values the game read, in order
  std::vector<uint32_t> StartClock;            // timeGetTime reads before the first message poll
  std::vector<uint32_t> FrameStart;            // [n]: program ms at which frame n + 1 began
  std::vector<uint32_t> FrameIdle;    // [n]: idle passes of the loop from frame n to frame n + 1
  std::vector<Message> Messages;      // in the order taken
  std::vector<ClockRead> AfterFrame;  // in order
  std::vector<Checkpoint> Checks;     // in frame order
  bool Ended = false;                 // the "end" line was there (the program ended)
  uint32_t EndFrames = 0;             // frames run in all
};

// Reads a whole recording. A missing "end" line is an error unless allowCut (a recording cut
// short, say by a crash). On failure returns false with "line N: ..." or a reason in error.
bool ParseRecording(std::istream& in, Recording& out, std::string& error, bool allowCut = false);

// Writes a recording as the run goes; each line reaches the file by the next frame line or
// message at the latest. Times are program milliseconds (from the start of the program).
class RecordingWriter {
 public:
  // file stays the caller's; nothing is written until Begin.
  explicit RecordingWriter(std::FILE* file) : file_(file) {}
  void Begin(bool focus, const std::optional<std::vector<uint8_t>>& scores);
  void Tick(uint32_t value);
  void StartClock(uint32_t ms);
  // Frame number frames() + 1 began at startMs, on the idle-th idle pass since the frame before.
  void Frame(uint32_t startMs, uint32_t idle);
  void Take(const Message& m);  // m.Frame must be frames()
  void AfterFrame(uint32_t ms);
  void Check(uint32_t sum);
  void End();
  // Writes out the frame times still held back for a fuller line.
  void Flush() { FlushFrames(); }
  uint32_t frames() const { return frames_; }
  bool Failed() const { return failed_; }

 private:
  void FlushFrames();
  void Line(const std::string& text);
  std::FILE* file_;
  uint32_t frames_ = 0;
  uint32_t lastStart_ = 0;
  std::string frameLine_;  // frame times not yet written
  int pendingFrames_ = 0;
  bool failed_ = false;
};

// Writes a whole recording, as the recorder would have written it; false when a write failed.
bool WriteRecording(const Recording& r, std::FILE* file);

// Text for one message as the recording writes it ("down Up", "char a", "focus 0", ...).
std::string MessageText(const Message& m);

}  // namespace rec
