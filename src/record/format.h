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

#include "platform/user_files.h"

namespace rec {

constexpr const char* kFormatName = "vortane-recording";
// 2: the program, the sound and the data files, the exit code, runs of repeated keys.
constexpr int kFormatVersion = 2;
// The longest line a recording needs is its scores line (8,199 bytes for a table kept to
// 4096 bytes); anything much longer is not a recording, and is refused before it is held.
constexpr size_t kMaxLineBytes = 16384;
// A recording of a day of play at the normal rate is some 35 MB; a larger file is refused by
// its size, so that what it holds never costs more than a few hundred MB.
constexpr uint64_t kMaxRecordingBytes = 64u << 20;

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

// A data file the game read, by its name as the game asked for it.
struct DataFile {
  std::string Name;
  std::string Sha256;  // 64 lowercase hex digits
};

// A read of one of the game's own files, or a save (locked, read, updated, written).
struct FileAccess {
  bool Save = false;
  std::string Name;
  bool Asked = true;        // a save: the update was given the file (false: it could not be)
  UserFileContent Content;  // what the read, or the save under its lock, found
  bool Ok = true;           // a save: the file ended as the update wanted it
};

struct Recording {
  int Version = kFormatVersion;
  std::string Program;                         // "vortane 1.0"; empty: not said (version 1)
  std::vector<DataFile> Data;                  // in the order first read
  std::vector<bool> Sound;                     // each opening of the sound device: did it open
  bool Focus = true;                           // the window had the focus at start
  std::optional<std::vector<uint8_t>> Scores;  // high.scr as the game found it; none: no file
  std::vector<uint32_t> Ticks;                 // the GetTickCount values the game read, in order
  std::vector<uint32_t> StartClock;            // timeGetTime reads before the first message poll
  std::vector<uint32_t> FrameStart;            // [n]: program ms at which frame n + 1 began
  std::vector<uint32_t> FrameIdle;    // [n]: idle passes of the loop from frame n to frame n + 1
  std::vector<Message> Messages;      // in the order taken
  std::vector<ClockRead> AfterFrame;  // in order
  std::vector<Checkpoint> Checks;     // in frame order
  std::vector<FileAccess> Files;      // in the order made
  bool Ended = false;                 // the "end" line was there (the program ended)
  uint32_t EndFrames = 0;             // frames run in all
  std::optional<int32_t> ExitCode;    // the program's exit code (not in version 1)
};

// Reads a whole recording. A missing "end" line is an error unless allowCut (a recording cut
// short, say by a crash: a last line without its newline is then left out). On failure returns
// false with "line N: ..." or a reason in error; a line longer than kMaxLineBytes is refused
// without being read whole.
bool ParseRecording(std::istream& in, Recording& out, std::string& error, bool allowCut = false);
// The same from a file, which must be a regular file of at most kMaxRecordingBytes; the error
// then begins with the path.
bool ReadRecordingFile(const std::string& path, Recording& out, std::string& error,
                       bool allowCut = false);

// Writes a recording as the run goes; each line reaches the file by the next frame line or
// message at the latest. Times are program milliseconds (from the start of the program).
class RecordingWriter {
 public:
  // file stays the caller's; nothing is written until Begin.
  explicit RecordingWriter(std::FILE* file) : file_(file) {}
  // program: "vortane VERSION".
  void Begin(const std::string& program, bool focus,
             const std::optional<std::vector<uint8_t>>& scores);
  void Data(const DataFile& file);
  void File(const FileAccess& access);
  void Sound(bool opened);
  void Tick(uint32_t value);
  void StartClock(uint32_t ms);
  // Frame number frames() + 1 began at startMs, on the idle-th idle pass since the frame before.
  void Frame(uint32_t startMs, uint32_t idle);
  void Take(const Message& m);  // m.Frame must be frames()
  void AfterFrame(uint32_t ms);
  void Check(uint32_t sum);
  void End(int32_t exitCode);
  // Writes out the frame times and key repeats held back for a fuller line.
  void Flush() { FlushFrames(); }
  // Program ms at which the oldest line held back began; none: nothing is held.
  std::optional<uint32_t> HeldSince() const;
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
  uint32_t heldSince_ = 0;            // start of the first frame in frameLine_
  std::optional<Message> lastTaken_;  // the message of the last m line
  bool failed_ = false;
};

// Writes a whole recording, as the recorder would have written it; false when a write failed.
bool WriteRecording(const Recording& r, std::FILE* file);

// Text for one message as the recording writes it ("down Up", "char a", "focus 0", ...).
std::string MessageText(const Message& m);

}  // namespace rec
