// The replay tool's script, command line and screenshot writer.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "options.h"
#include "png_writer.h"
#include "script.h"
#include "test_files.h"

namespace {

using replay::Action;
using replay::Event;

// Runs the script text through ParseScript and returns whatever events it left behind, even on
// failure. A caller that passes no error pointer therefore sees a parse failure only through the
// events it checks.
std::vector<Event> Parse(const std::string& text, std::string* error = nullptr) {
  std::istringstream in(text);
  std::vector<Event> events;
  std::string err;
  bool ok = replay::ParseScript(in, events, err);
  // Success is reported as an empty string whatever err holds, so a test can compare against ""
  // instead of needing the bool as well.
  if (error) *error = ok ? "" : err;
  return events;
}

TEST(ReplayScript, EveryEventKind) {
  std::string error;
  // The input also covers lines that yield no event, a CRLF ending, a key name in lower case, and
  // the three ways to give a character: itself, a name, or a decimal code.
  auto events = Parse(
      "# a comment\n"
      "\n"
      "at 1000 down Right\n"
      "at 1200 up right\r\n"
      "at 1300 press Space\n"
      "at 1310 char a\n"
      "at 1320 char Space\n"
      "at 1330 char 126\n"
      "at 1400 focus 0\n"
      "at 1500 lose-surfaces\n"
      "at 1600 shot out/a.png\n"
      "at 1700 state s.json\n"
      "at 1800 quit\n",
      &error);
  ASSERT_EQ(error, "");
  struct Want {
    uint32_t Time;
    Action What;
    int32_t Value;
    const char* File;
  };
  // Eleven script lines give twelve events because press expands to a KeyDown and a KeyUp 50
  // later. The release of the press at 1300 lands at 1350, so it must sort after the characters at
  // 1310 to 1330.
  const Want want[] = {
      {1000, Action::KeyDown, 39, ""},     {1200, Action::KeyUp, 39, ""},
      {1300, Action::KeyDown, 32, ""},     {1310, Action::Char, 'a', ""},
      {1320, Action::Char, 32, ""},        {1330, Action::Char, 126, ""},
      {1350, Action::KeyUp, 32, ""},       {1400, Action::Focus, 0, ""},
      {1500, Action::LoseSurfaces, 0, ""}, {1600, Action::Shot, 0, "out/a.png"},
      {1700, Action::State, 0, "s.json"},  {1800, Action::Quit, 0, ""},
  };
  // Must be fatal: the loop below indexes want by the number of events parsed.
  ASSERT_EQ(events.size(), std::size(want));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].Time, want[i].Time);
    EXPECT_EQ(events[i].What, want[i].What);
    EXPECT_EQ(events[i].Value, want[i].Value);
    EXPECT_EQ(events[i].File, want[i].File);
  }
}

// Events with equal times must keep their script order. Otherwise a key's up could come before its
// down and the key would stay held. Here both B events at 100 move ahead of both A events at 500,
// each pair still down then up.
TEST(ReplayScript, OutOfOrderLinesAreSortedStably) {
  auto events = Parse("at 500 down A\nat 100 down B\nat 500 up A\nat 100 up B\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Value, 'B');
  EXPECT_EQ(events[0].What, Action::KeyDown);
  EXPECT_EQ(events[1].What, Action::KeyUp);
  EXPECT_EQ(events[2].Value, 'A');
  EXPECT_EQ(events[2].What, Action::KeyDown);
  EXPECT_EQ(events[3].What, Action::KeyUp);
}

// A letter gives its upper-case code whichever case is written, so "q" yields 'Q'. Names that are
// not recognised, including the empty one, yield -1.
TEST(ReplayScript, KeyNames) {
  const std::pair<const char*, int32_t> keys[] = {
      {"Up", 38},    {"Down", 40},   {"Left", 37}, {"Right", 39}, {"Shift", 16},
      {"Space", 32}, {"Return", 13}, {"Back", 8},  {"Alt", 18},   {"Escape", 27},
      {"F1", 112},   {"F11", 122},   {"F12", 123}, {"Num2", 98},  {"Num4", 100},
      {"Num6", 102}, {"Num8", 104},  {"q", 'Q'},   {"Z", 'Z'},    {"0", '0'},
      {"F13", -1},   {"Win", -1},    {"Ctrl", 17}, {"", -1},      {"ab", -1},
  };
  for (const auto& [name, code] : keys) EXPECT_EQ(replay::KeyCode(name), code) << name;
}

// Each expected text is only the start of the message. Comment lines count towards the line
// number, and 4294967296 is one more than a uint32_t can hold. The last case checks that a quoted
// key has its control byte escaped and is cut to 40 bytes: four from the escape sequence plus 36
// of the 100 k's.
TEST(ReplayScript, BadLinesNameTheirLine) {
  const std::pair<std::string, std::string> bad[] = {
      {"after 10 quit", "line 1: "},
      {"at x quit", "line 1: bad time"},
      {"at 4294967296 quit", "line 1: bad time"},
      {"at 10", "line 1: missing event"},
      {"at 10 jump", "line 1: unknown event"},
      {"at 10 down", "line 1: down needs a key"},
      {"at 10 press Win", "line 1: unknown key"},
      {"at 10 focus 2", "line 1: focus takes 0 or 1"},
      {"at 10 quit now", "line 1: quit takes no argument"},
      {"at 10 shot", "line 1: shot needs a file name"},
      {"at 10 char \x01", "line 1: bad character"},
      {"at 10 char 300", "line 1: bad character"},
      {"# ok\nat 10 quit\nat 20 up Return extra", "line 3: unexpected"},
      // A line of millions of characters would be millions of events.
      {"at 10 quit\nat 20 type " + std::string(5000, 'a'), "line 2: longer than 4096 bytes"},
      {"at 10 press \x1b[2J" + std::string(100, 'k'),
       "line 1: unknown key \"\\x1b[2J" + std::string(36, 'k') + "\"..."},
  };
  for (const auto& [text, want] : bad) {
    std::string error;
    Parse(text, &error);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(want, 0), 0u) << text << " gave \"" << error << "\"";
  }
}

TEST(ReplayOptions, AllOptions) {
  replay::Options o;
  std::string error;
  ASSERT_TRUE(
      replay::ParseOptions({"--data", "d", "--script", "s.txt", "--until", "60000", "--ticks", "42",
                            "--audio", "a.wav", "--shots-every", "10", "shots"},
                           "default", o, error))
      << error;
  EXPECT_EQ(o.Data, "d");
  EXPECT_EQ(o.Script, "s.txt");
  EXPECT_EQ(o.Until, 60000u);
  EXPECT_EQ(o.Ticks, 42u);
  EXPECT_EQ(o.Audio, "a.wav");
  EXPECT_EQ(o.ShotsEvery, 10u);
  EXPECT_EQ(o.ShotsDir, "shots");

  // Reuses the filled-in o on purpose: parsing an empty command line must clear the earlier
  // values, not just leave them alone.
  ASSERT_TRUE(replay::ParseOptions({}, "default", o, error));
  EXPECT_EQ(o.Data, "default");
  EXPECT_FALSE(o.Until.has_value());
  EXPECT_FALSE(o.Ticks.has_value());
  EXPECT_EQ(o.ShotsEvery, 0u);
}

// Numbers must be plain unsigned decimals, so a sign or an exponent is refused. An interval of 0
// is refused too, as that is the value ShotsEvery has when the option is absent.
TEST(ReplayOptions, BadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--until"},
      {"--until", "-5"},
      {"--ticks", "1e3"},
      {"--shots-every", "0", "dir"},
      {"--shots-every", "5"},
      {"--frobnicate"},
      {"--data", ""},
  };
  for (const auto& args : bad) {
    replay::Options o;
    std::string error;
    EXPECT_FALSE(replay::ParseOptions(args, "default", o, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// Reads an RGB PNG back with libpng.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the begin call, which fills in the file's own format. Asking for RGB here makes
  // libpng convert to three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  // The size depends on the format and dimensions, so it is computed only now; a 3 x 2 image needs
  // 18 bytes.
  rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, matching the buffer size above.
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(ReplayPng, PageIsExpandedThroughItsPaletteRespectingPitch) {
  replay::Rgb palette[256];
  palette[0] = {0, 0, 0};
  palette[1] = {255, 0, 0};
  palette[7] = {10, 20, 30};
  palette[255] = {1, 2, 250};
  // 3 x 2 page with a pitch of 4: the padding byte (index 9) must not show.
  const uint8_t page[] = {1, 7, 255, 9, 0, 1, 7, 9};
  testsupport::TempDir files;
  const std::string path = files.File("page.png");
  std::string error;
  ASSERT_TRUE(replay::WriteIndexedPng(path, page, 3, 2, 4, palette, error)) << error;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(path, w, h, rgb));
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // Row 0 is indices 1, 7, 255. Row 1 starts at offset 4, not 3, giving 0, 1, 7; stepping by width
  // would begin it with the padding 9.
  const std::vector<uint8_t> want = {255, 0, 0, 10,  20, 30, 1,  2,  250,
                                     0,   0, 0, 255, 0,  0,  10, 20, 30};
  EXPECT_EQ(rgb, want);
}

// The 1 x 1 page is valid, so the missing directory is what makes the write fail. The message has
// to name the path.
TEST(ReplayPng, UnwritablePathFails) {
  replay::Rgb palette[256];
  const uint8_t page[1] = {0};
  std::string error;
  EXPECT_FALSE(replay::WriteIndexedPng("/nonexistent-dir/x.png", page, 1, 1, 1, palette, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
