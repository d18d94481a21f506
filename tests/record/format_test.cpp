// The recording format: what the writer writes reads back the same, and every kind of damage is
// refused with a reason that names its line.
#include "record/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "record/keys.h"

namespace {

using rec::MessageKind;
// A row of the damage test quotes this limit as 16384 in its expected text, so the two must change
// together.
constexpr size_t kMaxLine = rec::kMaxLineBytes;

// With `cut` false a recording must finish with its end line; with `cut` true it may stop
// anywhere, and an unterminated last line is dropped.
bool Parse(const std::string& text, rec::Recording& r, std::string& error, bool cut = false) {
  std::istringstream in(text);
  return rec::ParseRecording(in, r, error, cut);
}

// Writes to memory through a stdio stream. EXPECT is used because gtest's ASSERT returns without a
// value and cannot stand in a function returning a string; it also lets the stream be closed and
// the buffer freed after a failure.
std::string Write(const rec::Recording& r) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  EXPECT_TRUE(rec::WriteRecording(r, f));
  // open_memstream brings `data` and `size` up to date only on a flush or close, so the string is
  // built after this. The buffer then belongs to the caller, hence the free.
  std::fclose(f);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST(RecordingFormat, WrittenRecordingReadsBackTheSame) {
  rec::Recording r;
  r.Program = "vortane 1.2.3";
  r.Data = {{"data1.ruk", std::string(64, 'a')}, {"data20.ruk", std::string(64, '0')}};
  r.Sound = {false};
  r.ExitCode = 1;
  r.Focus = false;
  r.Scores = std::vector<uint8_t>{0x00, 0x7f, 0xff, 0x10};
  // Above the largest signed 32-bit value, so a signed conversion on the way out or in would show.
  r.Ticks = {4000000000u};
  r.StartClock = {250, 251};
  for (uint32_t f = 0; f < 45; ++f) {
    // Uneven but rising starts: 283, 315, 348, 382, so the steps are 32, 33 and 34 ms. They must
    // not fall, as the parser refuses a frame that starts before the one before it.
    r.FrameStart.push_back(282 + f * 33 + (f % 3 == 0));
    // This caps the messages before each frame: one after frame N may not have an idle pass beyond
    // entry N here. Entries 0 and 14 are 3, so the focus message at pass 3 sits exactly on the
    // limit and the repeat after frame 14 at pass 2 fits.
    r.FrameIdle.push_back(f % 7 == 0 ? 3 : 30 + f % 4);
  }
  // The first number is how many frames have gone by: 0 is before the first frame and 45 after the
  // last. Pairs sharing both frame and idle pass check that their order survives.
  r.Messages = {
      {0, 3, MessageKind::Focus, 1},  {2, 0, MessageKind::KeyDown, 38},
      {2, 0, MessageKind::Char, ' '}, {2, 4, MessageKind::KeyUp, 186},
      {2, 4, MessageKind::Char, 13},  {30, 1, MessageKind::LoseSurfaces, 0},
      {44, 9, MessageKind::Quit, 7},  {45, 0, MessageKind::KeyDown, 'Q'},
      {45, 2, MessageKind::Close, 0},
  };
  // A held key repeating: again at the same frame, then over frames, then after another key.
  for (uint32_t f : {10u, 10u, 11u, 13u, 14u})
    r.Messages.push_back({f, f == 10 ? 5u : 2u, MessageKind::KeyDown, 37});
  // The release ends the hold, so the next press of the same key is a new key down and not a
  // repeat: the format accepts a repeat only while a key is held.
  r.Messages.push_back({15, 1, MessageKind::KeyUp, 37});
  r.Messages.push_back({16, 3, MessageKind::KeyDown, 37});
  // The held-key messages were appended behind frame 45, but the format needs frames in rising
  // order. Only the frame is compared, so a stable sort is needed to keep messages of one frame in
  // the order they were added.
  std::stable_sort(r.Messages.begin(), r.Messages.end(),
                   [](const rec::Message& a, const rec::Message& b) { return a.Frame < b.Frame; });
  r.AfterFrame = {{2, 400}, {40, 1600}};
  r.Checks = {{20, 0xdeadbeef}, {40, 0x00000001}};
  r.Ended = true;
  // Must equal the number of frames pushed above.
  r.EndFrames = 45;

  std::string text = Write(r);
  EXPECT_EQ(text.rfind("vortane-recording 2\nprogram vortane 1.2.3\n", 0), 0u) << text;
  // The repeats after the first ride in the frame lines.
  EXPECT_NE(text.find(" *2"), std::string::npos) << text;
  rec::Recording back;
  std::string error;
  ASSERT_TRUE(Parse(text, back, error)) << error << "\n" << text;
  EXPECT_EQ(back.Program, r.Program);
  ASSERT_EQ(back.Data.size(), 2u);
  EXPECT_EQ(back.Data[1].Name, "data20.ruk");
  EXPECT_EQ(back.Data[1].Sha256, r.Data[1].Sha256);
  EXPECT_EQ(back.Sound, r.Sound);
  EXPECT_EQ(back.ExitCode, r.ExitCode);
  EXPECT_EQ(back.Focus, r.Focus);
  EXPECT_EQ(back.Scores, r.Scores);
  EXPECT_EQ(back.Ticks, r.Ticks);
  EXPECT_EQ(back.StartClock, r.StartClock);
  EXPECT_EQ(back.FrameIdle, r.FrameIdle);
  EXPECT_EQ(back.FrameStart, r.FrameStart);
  // Stops the test on a mismatch, since the loop indexes both lists by the size of one.
  ASSERT_EQ(back.Messages.size(), r.Messages.size());
  for (size_t i = 0; i < r.Messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Messages[i].Frame, r.Messages[i].Frame);
    EXPECT_EQ(back.Messages[i].Idle, r.Messages[i].Idle);
    EXPECT_EQ(back.Messages[i].Kind, r.Messages[i].Kind);
    EXPECT_EQ(back.Messages[i].Value, r.Messages[i].Value);
  }
  ASSERT_EQ(back.AfterFrame.size(), 2u);
  EXPECT_EQ(back.AfterFrame[1].Frame, 40u);
  EXPECT_EQ(back.AfterFrame[1].Ms, 1600u);
  ASSERT_EQ(back.Checks.size(), 2u);
  EXPECT_EQ(back.Checks[0].Sum, 0xdeadbeefu);
  EXPECT_TRUE(back.Ended);
  EXPECT_EQ(back.EndFrames, 45u);
  // The same text again: nothing is lost or reordered on the way.
  EXPECT_EQ(Write(back), text);
}

TEST(RecordingFormat, FirstFormatStillReads) {
  rec::Recording r;
  std::string error;
  ASSERT_TRUE(
      Parse("vortane-recording 1\nfocus 1\nscores none\ntick 5\nf 1 40:1 33:2\n"
            "m 2 0 down Up\nc 2 0000abcd\nend 2\n",
            r, error))
      << error;
  EXPECT_EQ(r.Version, 1);
  EXPECT_TRUE(r.Program.empty());
  EXPECT_FALSE(r.ExitCode.has_value());
  // The single f line holds two frames, 40:1 and 33:2, and this format's end line gives the frame
  // count alone, without an exit code.
  EXPECT_EQ(r.EndFrames, 2u);
  // What the second format added is not part of the first.
  for (const char* line : {"program vortane 1\n", "sound 1\n", "f 1 40:1 *3\n"}) {
    EXPECT_FALSE(Parse(std::string("vortane-recording 1\n") + line + "end 0\n", r, error)) << line;
  }
}

TEST(RecordingFormat, DamageIsRefusedWithItsReason) {
  const std::string head = "vortane-recording 2\n";
  // A well-formed digest is 64 lowercase hex digits; rows below shorten it by one or use capitals
  // to have it refused.
  const std::string sum(64, 'f');
  const std::pair<std::string, std::string> bad[] = {
      {"", "the recording is empty"},
      {"vortane-recording 3\n", "version \"3\" is not known"},
      {"vortane-recording\n", "version \"\" is not known"},
      {"#!/bin/sh\n", "not a Vortane recording"},
      {head + "f 1 40:1 33:1\n", "cut short: no \"end\" line after 2 frames"},
      {head + "f 1 40:1\nm 1 0 down Up\nend 1", "line 4: end takes 2 values"},
      {head + "end 0 -1\n", "line 2: bad exit code"},
      {head + "program\n", "line 2: program takes a name"},
      {head + "program a\nprogram b\n", "line 3: a second program line"},
      {head + "sound 2\n", "line 2: sound takes 0 or 1"},
      {head + "data a.ruk " + sum.substr(1) + "\n", "line 2: data takes a file name and its"},
      {head + "data a.ruk " + std::string(64, 'F') + "\n", "line 2: data takes"},
      {head + "data ../a " + sum + "\n", "line 2: bad file name \"../a\""},
      {head + "data a " + sum + "\ndata a " + sum + "\n", "line 3: a second data line"},
      {head + "f 1 *3\n", "line 2: bad frame \"*3\""},
      {head + "f 1 40:1 *3\n", "line 2: a repeat \"*3\" without a key held down"},
      {head + "m 0 0 up Up\nf 1 40:1 *3\n", "line 3: a repeat \"*3\" without a key"},
      {head + "m 0 0 down Up\nf 1 40:1 *3 *2\n", "line 3: idle count goes back"},
      {head + "m 0 0 down Up\nf 1 40:1 *x\n", "line 3: bad repeat \"*x\""},
      {head + "scores " + std::string(kMaxLine, '0') + "\n", "line 2: longer than 16384 bytes"},
      // What is quoted stays short and harmless on a terminal.
      {head + "jump\x1b[2J" + std::string(100, 'x') + "\n",
       "line 2: unknown line \"jump\\x1b[2J" + std::string(32, 'x') + "\"..."},
      {head + "m 0 0 down Sideways\nend 0 0\n", "line 2: unknown key \"Sideways\""},
      {head + "m 0 0 down 256\nend 0 0\n", "line 2: unknown key"},
      {head + "m 0 0 char \x01\nend 0 0\n", "line 2: bad character \"\\x01\""},
      {head + "m 0 0 wave hello\nend 0 0\n", "line 2: unknown message \"wave\""},
      {head + "m 0 0 close now\nend 0 0\n", "line 2: close takes no value"},
      {head + "m 0 0 focus 2\nend 0 0\n", "line 2: focus takes 0 or 1"},
      {head + "f 1 40:1 33:1\nm 1 0 down Up\nend 2 0\n", "line 3: frame 1 out of order"},
      {head + "f 2 40:1\nend 1 0\n", "line 2: frame 2 out of order: the next frame is 1"},
      {head + "f 1 40:1\nf 2 39:1\n", "line 3: frame 2 starts before the frame before it"},
      // Idle passes the loop could not have made in the time: a playback would only spin.
      {head + "f 1 40:1 2:1033\n", "line 2: a frame after 1033 idle passes in 2 ms"},
      {head + "m 0 7 down Up\nf 1 40:6\nend 1 0\n", "a message after frame 0 on idle pass 7"},
      {head + "f 1 40:1\nm 1 1000001 close\nend 1 0\n", "beyond the 1000000 allowed at the end"},
      {head + "f 1 40:1\nend 1 0\nsound 1\n", "line 4: \"sound\" after the end"},
      {head + "f 1 40:1 4294967295:1\n", "line 2: frame times beyond"},
      {head + "f 1 40:1\nm 99999999999 0 up Up\n", "line 3: bad frame number"},
      {head + "f 1 40:1\nm 4000000000 0 up Up\n", "line 3: frame 4000000000 out of order"},
      {head + "f 1 40:1\nm 1 5 up Up\nm 1 4 up Up\n", "line 4: idle count goes back"},
      {head + "f 1 40:1\nm 1 0 up Up\nr 1 50\n", "line 4: r after a message"},
      {head + "f 1 40:1\nclock 5\n", "line 3: clock after the first frame"},
      {head + "clock 5\nscores none\n", "line 3: scores belongs before"},
      {head + "scores none\nscores none\n", "line 3: a second scores line"},
      {head + "scores 0g\n", "line 2: scores: \"0g\" is not hex"},
      {head + "scores abc\n", "line 2: scores takes"},
      {head + "f 1 40\n", "line 2: bad frame \"40\" (MS:IDLE)"},
      {head + "f 1 40:x\n", "line 2: bad frame \"40:x\""},
      {head + "f 1 40:1\nc 1 1234567\n", "line 3: a checksum has 8 hex digits"},
      {head + "f 1 40:1\nc 1 1234567z\n", "line 3: a checksum has 8 hex digits"},
      {head + "f 1 40:1\nend 1 0\nm 1 0 up Up\n", "line 4: \"m\" after the end"},
      {head + "jump 3\n", "line 2: unknown line \"jump\""},
  };
  for (const auto& [text, want] : bad) {
    // Fresh for each row, so an error left by the row before cannot satisfy the search.
    rec::Recording r;
    std::string error;
    EXPECT_FALSE(Parse(text, r, error)) << text;
    EXPECT_NE(error.find(want), std::string::npos) << text << "\ngave: " << error;
  }
}

TEST(RecordingFormat, CutRecordingPlaysWhenAskedTo) {
  rec::Recording r;
  std::string error;
  // Cut in the middle of its last line (a crash while writing): that line is left out.
  ASSERT_TRUE(Parse("vortane-recording 2\n# made by hand\r\n\nf 1 40:1 33:1\nm 2 0 down Up\nf 3 1",
                    r, error, true))
      << error;
  EXPECT_FALSE(r.Ended);
  // Counted from the complete f line, as no end line gives it; the unfinished `f 3 1` adds
  // nothing. The comment, the carriage return and the blank line are passed over.
  EXPECT_EQ(r.EndFrames, 2u);
  EXPECT_EQ(r.Messages.size(), 1u);
  // No focus line was given, so this is the default; likewise a missing scores line leaves the
  // table unset.
  EXPECT_TRUE(r.Focus);
  EXPECT_FALSE(r.Scores.has_value());
  // Written again, it keeps every frame, though no end follows the last line of them.
  rec::Recording back;
  // Still read as cut, because a recording that has not ended is written without an end line.
  ASSERT_TRUE(Parse(Write(r), back, error, true)) << error;
  EXPECT_EQ(back.FrameStart, r.FrameStart);
  EXPECT_EQ(back.FrameIdle, r.FrameIdle);
}

TEST(RecordingKeys, NamesReadBackAsTheirCodes) {
  // The round trip also proves the names distinct: two codes sharing a name could not both read
  // back. Key codes start at 1, while characters below include 0.
  for (int32_t vk = 1; vk < 256; ++vk) {
    EXPECT_EQ(rec::KeyCode(rec::KeyName(vk)), vk) << rec::KeyName(vk);
  }
  for (int32_t ch = 0; ch < 256; ++ch) {
    EXPECT_EQ(rec::CharCode(rec::CharName(ch)), ch) << rec::CharName(ch);
  }
  EXPECT_EQ(rec::KeyName(38), "Up");
  EXPECT_EQ(rec::KeyName('Q'), "Q");
  EXPECT_EQ(rec::KeyName(186), "186");
  EXPECT_EQ(rec::KeyName(7), "07");
  EXPECT_EQ(rec::CharName('a'), "a");
  // Spelled out because spaces separate the words of a line.
  EXPECT_EQ(rec::CharName(' '), "Space");
  EXPECT_EQ(rec::CharName(13), "13");
}

}  // namespace
