/*
 * Turns a recorded run from its line-by-line text into a Recording and back. ReadRecordingFile
 * opens the file and ParseRecording feeds its lines to a Parser, which appends to the caller's
 * Recording and stops at the first line it rejects. The frames read so far are the run's position,
 * so lines have to come in the order of play. RecordingWriter writes most things as lines of their
 * own, but gathers frames and a held key's repeats in one pending line, which is flushed before
 * what follows it. WriteRecording sends a whole Recording through that writer.
 */
#include "record/format.h"

#include <memory>
#include <sstream>

#include "platform/safe_open.h"
#include "record/keys.h"

namespace rec {
namespace {

// A frame line is written out once it holds this many frames or repeats, or a second of play.
constexpr int kItemsPerLine = 200;
constexpr uint32_t kHoldAtMostMs = 1000;
// The loop's idle pass waits a millisecond, so the passes between two frames are never many
// more than the milliseconds between them (real games: never more); a recording that says
// otherwise would only make its playback spin. Messages after the last frame have no frame to
// measure by, and a bound of their own.
constexpr uint64_t kIdlesPerMs = 16;
constexpr uint64_t kIdleSlack = 1000;
constexpr uint32_t kMaxIdleAtEnd = 1000000;
// The table file is 380 bytes; a longer one is read only that far, but is kept whole up to this.
constexpr size_t kMaxScoreBytes = 4096;

struct KindName {
  MessageKind Kind;
  const char* Name;
};
// Used both ways, by MessageLine to read a message and by MessageText to write one, so changing a
// word makes existing recordings that use it unreadable.
constexpr KindName kKinds[] = {
    {MessageKind::KeyDown, "down"},      {MessageKind::KeyUp, "up"},    {MessageKind::Char, "char"},
    {MessageKind::Focus, "focus"},       {MessageKind::Close, "close"}, {MessageKind::Quit, "quit"},
    {MessageKind::LoseSurfaces, "lost"},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Collects one recording, line by line, in the caller's Recording. Lines are checked against the
// run's position: r, c, m and end lines name the frame count reached so far, an f line the next
// frame.
class Parser {
 public:
  Parser(Recording& out, std::string& error) : out_(out), error_(error) {}

  bool Fail(const std::string& why) {
    error_ = "line " + std::to_string(lineNo_) + ": " + why;
    return false;
  }

  bool Number(const std::string& word, const char* what, uint32_t& value) {
    if (!ParseNumber(word, value)) return Fail("bad " + std::string(what) + " " + Quote(word));
    return true;
  }

  static std::string Quote(const std::string& word) { return QuoteForMessage(word); }

  // The frame a line names must be the frame the run has reached.
  bool FrameHere(const std::string& word) {
    uint32_t frame = 0;
    if (!Number(word, "frame number", frame)) return false;
    if (frame != Frames()) {
      return Fail("frame " + word + " out of order: the recording is at frame " +
                  std::to_string(Frames()));
    }
    return true;
  }

  // Frames read so far: 0 before the first f line, and 2 for things that happened between the
  // second frame and the third.
  uint32_t Frames() const { return static_cast<uint32_t>(out_.FrameStart.size()); }

  bool Line(const std::string& raw) {
    ++lineNo_;
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    // Before the test for blank lines and comments: neither may stand in front of the header.
    if (lineNo_ == 1) return Header(line, w);
    if (w.empty() || w[0][0] == '#') return true;
    if (out_.Ended) return Fail(Quote(w[0]) + " after the end");
    const std::string& verb = w[0];
    // Counts the words after the verb; it must pass before w[1] and later words are read.
    auto args = [&](size_t n) {
      if (w.size() != n + 1) {
        return Fail(verb + " takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
      }
      return true;
    };
    // These may come in mid-run and leave started_ and polled_ alone. In format 1 they fall
    // through to the unknown-line error below.
    if (version_ >= 2 && (verb == "program" || verb == "data" || verb == "sound")) {
      return HeaderLine(verb, w, args);
    }
    if (version_ >= 2 && (verb == "read" || verb == "save")) return FileLine(verb, w, args);
    if (verb == "focus" || verb == "scores") {
      if (started_) return Fail(verb + " belongs before the run's first clock or frame");
      if (!args(1)) return false;
      if (verb == "focus") {
        if (w[1] != "0" && w[1] != "1") return Fail("focus takes 0 or 1");
        out_.Focus = w[1] == "1";
        return true;
      }
      return Scores(w[1]);
    }
    if (verb == "tick") {
      uint32_t v = 0;
      if (!args(1) || !Number(w[1], "tick count", v)) return false;
      out_.Ticks.push_back(v);
      return true;
    }
    started_ = true;
    if (verb == "clock") {
      uint32_t v = 0;
      if (!args(1) || !Number(w[1], "time", v)) return false;
      // The start clocks are the reads before anything was polled, so the first f, m, r, c or end
      // line closes them.
      if (polled_) return Fail("clock after the first frame or message");
      out_.StartClock.push_back(v);
      return true;
    }
    polled_ = true;
    if (verb == "f") return FrameTimes(w);
    if (verb == "m") return MessageLine(w);
    if (verb == "r") {
      uint32_t v = 0;
      if (!args(2) || !FrameHere(w[1]) || !Number(w[2], "time", v)) return false;
      // Within a frame the r times come first, then the messages, as WriteRecording puts them out;
      // the next frame opens it again.
      if (messageAtFrame_) return Fail("r after a message of the same frame");
      out_.AfterFrame.push_back({Frames(), v});
      return true;
    }
    if (verb == "c") {
      if (!args(2) || !FrameHere(w[1])) return false;
      if (w[2].size() != 8) return Fail("a checksum has 8 hex digits");
      uint32_t sum = 0;
      // Eight hex digits fill the 32 bits exactly: 0000001f becomes 31.
      for (char c : w[2]) {
        int d = HexDigit(c);
        if (d < 0) return Fail("a checksum has 8 hex digits");
        sum = sum << 4 | static_cast<uint32_t>(d);
      }
      // The frame count never goes back, so comparing with the last entry finds every duplicate.
      if (!out_.Checks.empty() && out_.Checks.back().Frame == Frames()) {
        return Fail("a second checksum for frame " + w[1]);
      }
      out_.Checks.push_back({Frames(), sum});
      return true;
    }
    if (verb == "end") {
      // Format 1 has no exit code; ExitCode then stays empty.
      if (!args(version_ >= 2 ? 2 : 1) || !FrameHere(w[1])) return false;
      if (version_ >= 2) {
        uint32_t code = 0;
        if (!Number(w[2], "exit code", code) || code > INT32_MAX) return Fail("bad exit code");
        out_.ExitCode = static_cast<int32_t>(code);
      }
      out_.Ended = true;
      out_.EndFrames = Frames();
      return true;
    }
    return Fail("unknown line " + Quote(verb));
  }

  // A read or save of the game's own file: "read NAME CONTENT", "save NAME ok|failed CONTENT|-".
  template <typename Args>
  bool FileLine(const std::string& verb, const std::vector<std::string>& w, Args& args) {
    FileAccess a;
    a.Save = verb == "save";
    if (!args(a.Save ? 3 : 2) || !PlainName(w[1])) return false;
    a.Name = w[1];
    const std::string& content = w.back();
    if (a.Save) {
      if (w[2] != "ok" && w[2] != "failed") return Fail("save takes ok or failed");
      a.Ok = w[2] == "ok";
      // "-" leaves Asked false and Content untouched; "empty" is a real content of no bytes.
      a.Asked = content != "-";
    }
    if (a.Asked) {
      std::optional<UserFileContent> c = ContentOf(content);
      if (!c) {
        return Fail(verb + " takes none, unreadable, empty or up to " +
                    std::to_string(kMaxScoreBytes) + " bytes in hex");
      }
      a.Content = std::move(*c);
    }
    out_.Files.push_back(std::move(a));
    return true;
  }

  // nullopt means malformed text. state starts as kMissing and is moved on before each word it is
  // tested for, so 0a1b ends as kRead with the bytes 0x0a and 0x1b.
  static std::optional<UserFileContent> ContentOf(const std::string& text) {
    UserFileContent c;
    if (text == "none") return c;
    c.state = UserFileState::kUnreadable;
    if (text == "unreadable") return c;
    c.state = UserFileState::kRead;
    if (text == "empty") return c;
    if (text.size() % 2 != 0 || text.size() / 2 > kMaxScoreBytes) return std::nullopt;
    for (size_t i = 0; i < text.size(); i += 2) {
      int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c.bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return c;
  }

  // Names the game gives its files: no folders, nothing to escape.
  bool PlainName(const std::string& name) {
    for (char c : name) {
      if (c == '/' || static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
        return Fail("bad file name " + Quote(name));
      }
    }
    return true;
  }

  // What made the recording: the program, the data files, the sound device.
  template <typename Args>
  bool HeaderLine(const std::string& verb, const std::vector<std::string>& w, Args& args) {
    if (verb == "program") {
      if (w.size() < 2) return Fail("program takes a name and version");
      if (!out_.Program.empty()) return Fail("a second program line");
      // The line was split at white space, so the words are joined again with single spaces;
      // MadeByDifferences compares the result as a whole.
      for (size_t i = 1; i < w.size(); ++i) out_.Program += (i > 1 ? " " : "") + w[i];
      return true;
    }
    if (verb == "sound") {
      if (!args(1)) return false;
      if (w[1] != "0" && w[1] != "1") return Fail("sound takes 0 or 1");
      out_.Sound.push_back(w[1] == "1");
      return true;
    }
    if (!args(2)) return false;
    bool hex = w[2].size() == 64;
    // Upper case is refused because the digest is later compared as text with FileSha256's
    // lowercase output.
    for (char c : w[2]) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!hex) return Fail("data takes a file name and its SHA-256 in 64 lowercase hex digits");
    for (const DataFile& d : out_.Data) {
      if (d.Name == w[1]) return Fail("a second data line for " + Quote(w[1]));
    }
    if (!PlainName(w[1])) return false;
    out_.Data.push_back({w[1], w[2]});
    return true;
  }

  bool Header(const std::string& line, const std::vector<std::string>& w) {
    const std::string name = kFormatName;
    if (w.empty() || w[0] != name) {
      error_ = "not a Vortane recording (its first line must be \"" + name + " " +
               std::to_string(kFormatVersion) + "\")";
      return false;
    }
    if (w.size() != 2 || (w[1] != "1" && w[1] != std::to_string(kFormatVersion))) {
      std::string version = line.substr(std::min(line.size(), name.size()));
      while (!version.empty() && version.front() == ' ') version.erase(0, 1);
      error_ = "recording format version " + Quote(version) +
               " is not known to this build (it reads 1 to " + std::to_string(kFormatVersion) + ")";
      return false;
    }
    version_ = w[1] == "1" ? 1 : kFormatVersion;
    out_.Version = version_;
    return true;
  }

  bool Scores(const std::string& text) {
    if (scoresSeen_) return Fail("a second scores line");
    scoresSeen_ = true;
    // none leaves Scores unset, while empty gives a table that exists and has no bytes.
    if (text == "none") return true;
    if (text == "empty") {
      out_.Scores = std::vector<uint8_t>{};
      return true;
    }
    if (text.size() % 2 != 0 || text.size() / 2 > kMaxScoreBytes) {
      return Fail("scores takes \"none\", \"empty\" or up to " + std::to_string(kMaxScoreBytes) +
                  " bytes in hex");
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
      int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) return Fail("scores: " + Quote(text.substr(i, 2)) + " is not hex");
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    out_.Scores = std::move(bytes);
    return true;
  }

  // After an earlier key press, "f 1 100:3 16:2 *1 17:4" gives frames starting at 100, 116 and 133
  // ms, reached after 3, 2 and 4 idle passes, and repeats the key after frame 2 on idle pass 1.
  bool FrameTimes(const std::vector<std::string>& w) {
    if (w.size() < 3) return Fail("f takes a frame number, its start and later steps");
    uint32_t first = 0;
    if (!Number(w[1], "frame number", first)) return false;
    if (first != Frames() + 1) {
      return Fail("frame " + w[1] + " out of order: the next frame is " +
                  std::to_string(Frames() + 1));
    }
    // 64 bits, so a step that carries the time past 2^32 is caught below instead of wrapping.
    uint64_t t = out_.FrameStart.empty() ? 0 : out_.FrameStart.back();
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i][0] == '*') {
        if (!Repeat(w[i], i == 2)) return false;
        continue;
      }
      // MS:IDLE for the line's first frame, then STEP:IDLE.
      size_t colon = w[i].find(':');
      uint32_t ms = 0, idle = 0;
      if (colon == std::string::npos || !ParseNumber(w[i].substr(0, colon), ms) ||
          !ParseNumber(w[i].substr(colon + 1), idle)) {
        return Fail("bad frame " + Quote(w[i]) + " (MS:IDLE)");
      }
      // A new frame starts a fresh run of messages, whose idle counts begin again.
      messageAtFrame_ = false;
      lastIdle_ = 0;
      uint64_t before = t;
      // The first time on a line is absolute and may not lie before the last frame; later ones are
      // steps, which cannot go back.
      if (i == 2) {
        if (ms < t) return Fail("frame " + w[1] + " starts before the frame before it");
        t = ms;
      } else {
        t += ms;
      }
      // A frame 16 ms after the last may claim up to 16 * 16 + 1000 = 1256 idle passes.
      if (idle > (t - before) * kIdlesPerMs + kIdleSlack) {
        return Fail("a frame after " + std::to_string(idle) + " idle passes in " +
                    std::to_string(t - before) + " ms");
      }
      if (t > UINT32_MAX) return Fail("frame times beyond 2^32 ms");
      out_.FrameStart.push_back(static_cast<uint32_t>(t));
      out_.FrameIdle.push_back(idle);
    }
    return true;
  }

  // "*I" in a frame line: the key of the last m line, held and repeated, taken again after the
  // frames so far on the I-th idle pass.
  bool Repeat(const std::string& word, bool first) {
    if (version_ < 2 || first) return Fail("bad frame " + Quote(word) + " (MS:IDLE)");
    uint32_t idle = 0;
    if (!ParseNumber(word.substr(1), idle)) return Fail("bad repeat " + Quote(word) + " (*IDLE)");
    // Repeats do not change lastMessage_, so any number of them can follow one press; another m
    // line in between ends that, unless it is a key press itself.
    if (!lastMessage_ || lastMessage_->Kind != MessageKind::KeyDown) {
      return Fail("a repeat " + Quote(word) + " without a key held down before it");
    }
    if (messageAtFrame_ && idle < lastIdle_) return Fail("idle count goes back");
    Message m = *lastMessage_;
    m.Frame = Frames();
    m.Idle = idle;
    messageAtFrame_ = true;
    lastIdle_ = idle;
    out_.Messages.push_back(m);
    return true;
  }

  bool MessageLine(const std::vector<std::string>& w) {
    if (w.size() < 4) return Fail("m takes a frame number, an idle count and a message");
    Message m;
    if (!FrameHere(w[1]) || !Number(w[2], "idle count", m.Idle)) return false;
    m.Frame = Frames();
    if (messageAtFrame_ && m.Idle < lastIdle_) return Fail("idle count goes back");
    const std::string& kind = w[3];
    bool known = false;
    for (const KindName& k : kKinds) {
      if (kind == k.Name) {
        m.Kind = k.Kind;
        known = true;
      }
    }
    if (!known) return Fail("unknown message " + Quote(kind));
    bool takesValue = m.Kind != MessageKind::Close && m.Kind != MessageKind::LoseSurfaces;
    if (w.size() != (takesValue ? 5u : 4u)) {
      return Fail(kind + (takesValue ? " takes one value" : " takes no value"));
    }
    switch (m.Kind) {
      case MessageKind::KeyDown:
      case MessageKind::KeyUp:
        m.Value = KeyCode(w[4]);
        if (m.Value < 0) return Fail("unknown key " + Quote(w[4]));
        break;
      case MessageKind::Char:
        m.Value = CharCode(w[4]);
        if (m.Value < 0) return Fail("bad character " + Quote(w[4]));
        break;
      case MessageKind::Focus:
        if (w[4] != "0" && w[4] != "1") return Fail("focus takes 0 or 1");
        m.Value = w[4] == "1" ? 1 : 0;
        break;
      case MessageKind::Quit: {
        uint32_t code = 0;
        if (!Number(w[4], "exit code", code) || code > INT32_MAX) return Fail("bad exit code");
        m.Value = static_cast<int32_t>(code);
        break;
      }
      case MessageKind::Close:
      case MessageKind::LoseSurfaces:
        break;
    }
    messageAtFrame_ = true;
    lastIdle_ = m.Idle;
    // Kept for the repeats in later f lines, which do not name their key.
    lastMessage_ = m;
    out_.Messages.push_back(m);
    return true;
  }

  // Public for ParseRecording, which names the number of a line too long to be passed in.
  int lineNo_ = 0;

 private:
  Recording& out_;
  std::string& error_;
  bool started_ = false;  // past the settings at the top
  bool polled_ = false;   // past the clock reads before the first poll
  bool scoresSeen_ = false;
  // A message has been read since the last frame; lastIdle_ counts only while this is true.
  bool messageAtFrame_ = false;
  uint32_t lastIdle_ = 0;
  int version_ = kFormatVersion;
  std::optional<Message> lastMessage_;  // of the last m line
};

// Reads a line of at most kMaxLineBytes into line (without its newline). False at the end of
// the input; tooLong when the line goes on beyond the limit (nothing more is read); cut when the
// input ended without a newline.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong, bool& cut) {
  line.clear();
  tooLong = cut = false;
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    int c = buf->sbumpc();
    // Text without a newline at the very end still comes back as a line, with cut set; input that
    // ends right after a newline gives false.
    if (c == std::char_traits<char>::eof()) {
      cut = !line.empty();
      return !line.empty();
    }
    if (c == '\n') return true;
    // Tested before the character is added, so a line of exactly kMaxLineBytes passes when its
    // newline follows.
    if (line.size() >= kMaxLineBytes) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

// out is emptied first and filled as lines are read, so after a failure it holds whatever came
// before the bad line. allowCut accepts a recording without its end line.
bool ParseRecording(std::istream& in, Recording& out, std::string& error, bool allowCut) {
  out = Recording{};
  Parser parser(out, error);
  std::string line;
  bool any = false, tooLong = false, cut = false;
  while (ReadLine(in, line, tooLong, cut)) {
    if (tooLong) {
      error = "line " + std::to_string(parser.lineNo_ + 1) + ": longer than " +
              std::to_string(kMaxLineBytes) + " bytes";
      return false;
    }
    // A line the writer never finished (a crash) is no part of the recording.
    if (cut && allowCut && any) break;
    // Set only after the test above, so a cut first line still goes to the parser and is judged as
    // a header.
    any = true;
    if (!parser.Line(line)) return false;
  }
  if (!any) {
    error = "the recording is empty";
    return false;
  }
  if (!out.Ended && !allowCut) {
    error = "the recording is cut short: no \"end\" line after " +
            std::to_string(out.FrameStart.size()) + " frames";
    return false;
  }
  if (!out.Ended) out.EndFrames = static_cast<uint32_t>(out.FrameStart.size());
  // A message is taken on an idle pass before the next frame's.
  for (const Message& m : out.Messages) {
    // m.Frame counts the frames before the message, so as an index it picks the next one: a
    // message after frame 2 is held to FrameIdle[2], the third frame's. This waits until here
    // because that frame is read after the message.
    uint32_t limit = m.Frame < out.FrameIdle.size() ? out.FrameIdle[m.Frame] : kMaxIdleAtEnd;
    if (m.Idle > limit) {
      error = "a message after frame " + std::to_string(m.Frame) + " on idle pass " +
              std::to_string(m.Idle) + ", beyond the " + std::to_string(limit) +
              (m.Frame < out.FrameIdle.size() ? " of the next frame" : " allowed at the end");
      return false;
    }
  }
  return true;
}

namespace {

// The stream of a file opened by OpenRegularFile, read a block at a time.
class FileBuf : public std::streambuf {
 public:
  explicit FileBuf(std::FILE* file) : file_(file) {}
  bool Failed() const { return std::ferror(file_) != 0; }

 protected:
  int_type underflow() override {
    size_t n = std::fread(block_, 1, sizeof block_, file_);
    // A read error looks like the end of the file to the stream; Failed tells them apart.
    if (n == 0) return traits_type::eof();
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  std::FILE* file_;
  char block_[65536];
};

}  // namespace

bool ReadRecordingFile(const std::string& path, Recording& out, std::string& error, bool allowCut) {
  std::string why;
  std::FILE* file = OpenRegularFile(path.c_str(), kMaxRecordingBytes, &why);
  if (file == nullptr) {
    error = path + ": " + why;
    return false;
  }
  // On the heap, as it holds a 64 KB block; declared before the stream, which must not outlive it.
  auto buf = std::make_unique<FileBuf>(file);
  std::istream in(buf.get());
  bool ok = ParseRecording(in, out, error, allowCut);
  // With allowCut a read error could otherwise pass for a recording cut short and be accepted.
  if (buf->Failed()) {
    ok = false;
    error = "cannot read";
  }
  std::fclose(file);
  if (!ok) error = path + ": " + error;
  return ok;
}

// The text MessageLine reads back after the frame and idle count, such as "focus 1" or "close".
std::string MessageText(const Message& m) {
  std::string kind;
  for (const KindName& k : kKinds) {
    if (k.Kind == m.Kind) kind = k.Name;
  }
  switch (m.Kind) {
    case MessageKind::KeyDown:
    case MessageKind::KeyUp:
      return kind + " " + KeyName(m.Value);
    case MessageKind::Char:
      return kind + " " + CharName(m.Value);
    case MessageKind::Focus:
    case MessageKind::Quit:
      return kind + " " + std::to_string(m.Value);
    case MessageKind::Close:
    case MessageKind::LoseSurfaces:
      break;
  }
  return kind;
}

namespace {

// The reverse of ContentOf. Bytes past kMaxScoreBytes are left out, since the parser would refuse
// a longer text.
std::string ContentText(const UserFileContent& c) {
  if (c.state == UserFileState::kMissing) return "none";
  if (c.state == UserFileState::kUnreadable) return "unreadable";
  if (c.bytes.empty()) return "empty";
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < c.bytes.size() && i < kMaxScoreBytes; ++i) {
    hex += kHex[c.bytes[i] >> 4];
    hex += kHex[c.bytes[i] & 15];
  }
  return hex;
}

}  // namespace

void RecordingWriter::Line(const std::string& text) {
  // Whole, a NUL in a word included.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fputc('\n', file_) == EOF) {
    failed_ = true;
  }
}

// Writes the held frame line, if there is one. Whatever must come after those frames in the file
// calls this first, or it would land ahead of them.
void RecordingWriter::FlushFrames() {
  if (pendingFrames_ == 0) return;
  Line(frameLine_);
  frameLine_.clear();
  pendingFrames_ = 0;
  // Pushes the text out of the stdio buffer, so a crash of the program does not lose the frames
  // written so far.
  if (std::fflush(file_) != 0) failed_ = true;
}

std::optional<uint32_t> RecordingWriter::HeldSince() const {
  if (pendingFrames_ == 0) return std::nullopt;
  return heldSince_;
}

void RecordingWriter::Begin(const std::string& program, bool focus,
                            const std::optional<std::vector<uint8_t>>& scores) {
  Line(std::string(kFormatName) + " " + std::to_string(kFormatVersion));
  Line("program " + program);
  Line(std::string("focus ") + (focus ? "1" : "0"));
  // The first format's table at the start; the second's reads are lines of their own.
  if (scores) {
    UserFileContent c{UserFileState::kRead, *scores};
    Line("scores " + ContentText(c));
  }
  if (std::fflush(file_) != 0) failed_ = true;
}

void RecordingWriter::Data(const DataFile& file) {
  FlushFrames();
  Line("data " + file.Name + " " + file.Sha256);
}

void RecordingWriter::File(const FileAccess& a) {
  FlushFrames();
  if (a.Save) {
    Line("save " + a.Name + (a.Ok ? " ok " : " failed ") +
         (a.Asked ? ContentText(a.Content) : "-"));
  } else {
    Line("read " + a.Name + " " + ContentText(a.Content));
  }
  if (std::fflush(file_) != 0) failed_ = true;
}

void RecordingWriter::Sound(bool opened) {
  FlushFrames();
  Line(std::string("sound ") + (opened ? "1" : "0"));
}

void RecordingWriter::Tick(uint32_t value) {
  FlushFrames();
  Line("tick " + std::to_string(value));
}

void RecordingWriter::StartClock(uint32_t ms) {
  // Needs no flush: the parser takes clocks only before the first frame, when nothing is held.
  Line("clock " + std::to_string(ms));
}

// Frame(100, 3) and then Frame(116, 2) build "f 1 100:3 16:2". Only the first time is absolute,
// and start times must not decrease: the step is an unsigned difference.
void RecordingWriter::Frame(uint32_t startMs, uint32_t idle) {
  ++frames_;
  if (pendingFrames_ == 0) {
    frameLine_ = "f " + std::to_string(frames_) + " " + std::to_string(startMs);
    heldSince_ = startMs;
  } else {
    frameLine_ += " " + std::to_string(startMs - lastStart_);
  }
  frameLine_ += ":" + std::to_string(idle);
  lastStart_ = startMs;
  // The age is measured only when a frame arrives; a line held when frames stop waits for the next
  // flush.
  if (++pendingFrames_ >= kItemsPerLine || startMs - heldSince_ >= kHoldAtMostMs) FlushFrames();
}

void RecordingWriter::Take(const Message& m) {
  // A held key's repeats go into the frame line, after the frame they followed.
  if (pendingFrames_ > 0 && lastTaken_ && m.Kind == MessageKind::KeyDown &&
      lastTaken_->Kind == MessageKind::KeyDown && lastTaken_->Value == m.Value) {
    // The frame is not written, as the place in the line gives it. With nothing held the message
    // takes the m form, since a line cannot open with a repeat.
    frameLine_ += " *" + std::to_string(m.Idle);
    if (++pendingFrames_ >= kItemsPerLine) FlushFrames();
    return;
  }
  FlushFrames();
  Line("m " + std::to_string(m.Frame) + " " + std::to_string(m.Idle) + " " + MessageText(m));
  // Repeats leave this alone, in step with the parser's lastMessage_.
  lastTaken_ = m;
  if (std::fflush(file_) != 0) failed_ = true;
}

void RecordingWriter::AfterFrame(uint32_t ms) {
  FlushFrames();
  Line("r " + std::to_string(frames_) + " " + std::to_string(ms));
}

void RecordingWriter::Check(uint32_t sum) {
  FlushFrames();
  char text[40];
  std::snprintf(text, sizeof text, "c %u %08x", frames_, sum);
  Line(text);
}

void RecordingWriter::End(int32_t exitCode) {
  FlushFrames();
  Line("end " + std::to_string(frames_) + " " + std::to_string(exitCode));
  if (std::fflush(file_) != 0) failed_ = true;
}

// Puts a Recording out in the current format, whatever format it was read from. FrameStart and
// FrameIdle must be equally long. Reads, saves and ticks carry no frame number and all go before
// the frames.
bool WriteRecording(const Recording& r, std::FILE* file) {
  RecordingWriter w(file);
  // A program line without a name would be refused on reading.
  w.Begin(r.Program.empty() ? "unknown" : r.Program, r.Focus, r.Scores);
  for (const DataFile& d : r.Data) w.Data(d);
  for (bool s : r.Sound) w.Sound(s);
  for (const FileAccess& f : r.Files) w.File(f);
  for (uint32_t t : r.Ticks) w.Tick(t);
  for (uint32_t t : r.StartClock) w.StartClock(t);
  size_t m = 0, a = 0, c = 0;
  // Frame 0 stands for the time before the first frame, so n frames take n + 1 rounds.
  for (uint32_t frame = 0;; ++frame) {
    if (frame > 0) w.Frame(r.FrameStart[frame - 1], r.FrameIdle[frame - 1]);
    for (; c < r.Checks.size() && r.Checks[c].Frame <= frame; ++c) {
      // Entries for an earlier frame are skipped, for they can no longer be placed.
      if (r.Checks[c].Frame == frame) w.Check(r.Checks[c].Sum);
    }
    for (; a < r.AfterFrame.size() && r.AfterFrame[a].Frame <= frame; ++a) {
      if (r.AfterFrame[a].Frame == frame) w.AfterFrame(r.AfterFrame[a].Ms);
    }
    for (; m < r.Messages.size() && r.Messages[m].Frame <= frame; ++m) {
      Message msg = r.Messages[m];
      // An entry out of order is moved to this frame; its old number would be refused on reading.
      msg.Frame = frame;
      w.Take(msg);
    }
    if (frame >= r.FrameStart.size()) break;
  }
  // Format 1 recordings have no exit code and get 0.
  if (r.Ended) w.End(r.ExitCode.value_or(0));
  w.Flush();
  return !w.Failed() && std::fflush(file) == 0;
}

}  // namespace rec
