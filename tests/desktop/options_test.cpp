/*
 * Runs the command-line parser on short argument lists and checks the three ways it can end: run,
 * exit with a text, or error. Each case goes through one helper that builds the argument array,
 * and the outcome is read from the return value, the options filled in and the text written. The
 * tests touch the real file system only through the folder arguments, so they need "/" and "." to
 * be folders and "/dev/null" to be something else.
 */
#include "desktop/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The list is taken by value, so putting the program name in front leaves the caller's own list
// unchanged. No null pointer follows the last argument; the end is given by the count alone.
ParseResult Parse(std::vector<const char*> args, Options* o, std::string* out) {
  args.insert(args.begin(), "vortane");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, out);
}

TEST(CommandLine, OptionsSetTheirFields) {
  Options o;
  std::string out;
  ASSERT_EQ(Parse({"--window", "--scale", "3", "--data", "/", "--no-sound", "--music-volume", "0",
                   "--effects-volume=100", "--mute", "--vsync", "off"},
                  &o, &out),
            ParseResult::kRun)
      << out;
  // An unset optional does not equal false, so this passes only if the option stored a value.
  EXPECT_EQ(o.fullscreen, false);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.dataDir, "/");
  EXPECT_TRUE(o.noSound);
  EXPECT_EQ(o.musicVolume, 0);
  EXPECT_EQ(o.effectsVolume, 100);
  EXPECT_EQ(o.mute, true);
  EXPECT_EQ(o.vsync, false);

  Options p;
  ASSERT_EQ(Parse({"--window", "--fullscreen", "--scale=fit", "--data=.", "--vsync=on"}, &p, &out),
            ParseResult::kRun);
  EXPECT_EQ(p.fullscreen, true);  // the last one counts
  // "fit" is stored as 0, which is why a typed scale of 0 is among the mistakes below.
  EXPECT_EQ(p.scale, 0);
  EXPECT_EQ(p.dataDir, ".");
  EXPECT_EQ(p.vsync, true);
  ASSERT_EQ(Parse({"--scale=16"}, &p, &out), ParseResult::kRun) << "the largest scale: " << out;
  EXPECT_EQ(p.scale, 16);

  Options none;
  ASSERT_EQ(Parse({}, &none, &out), ParseResult::kRun);
  // Unset must stay distinct from a chosen false or 0.
  EXPECT_FALSE(none.fullscreen.has_value());
  EXPECT_FALSE(none.scale.has_value());
  EXPECT_FALSE(none.noSound);
  EXPECT_FALSE(none.musicVolume.has_value());
  EXPECT_FALSE(none.mute.has_value());
  EXPECT_FALSE(none.vsync.has_value());
}

TEST(CommandLine, HelpAndVersionEndTheProgramWithTheirText) {
  Options o;
  std::string out;
  ASSERT_EQ(Parse({"--help"}, &o, &out), ParseResult::kExit);
  for (const char* option :
       {"--help", "--version", "--fullscreen", "--window", "--scale N|fit", "--data DIR",
        "--no-sound", "--music-volume N", "--effects-volume N", "--mute", "--vsync on|off"}) {
    EXPECT_NE(out.find(option), std::string::npos) << option;
  }
  // Every key of the player's own, with what it does.
  for (const char* key : {"F5", "F6", "F7", "F8", "F9", "F10", "Alt+Enter"}) {
    EXPECT_NE(out.find(key), std::string::npos) << key;
  }
  std::string shortHelp;
  Options h;
  ASSERT_EQ(Parse({"-h"}, &h, &shortHelp), ParseResult::kExit);
  // Compared before out is reused for the version text.
  EXPECT_EQ(shortHelp, out);
  Options v;
  ASSERT_EQ(Parse({"--version"}, &v, &out), ParseResult::kExit);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(out.rfind("vortane ", 0), 0u) << out;
}

TEST(CommandLine, MistakesAreNamed) {
  struct Case {
    std::vector<const char*> args;
    const char* named;
  };
  // The numbers 17 and 101 lie one past the accepted ends, 16 and 100.
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"-w"}, "-w"},
      {{"level3"}, "level3"},
      {{"--scale"}, "--scale"},
      {{"--scale", "0"}, "'0'"},
      {{"--scale", "17"}, "'17'"},
      {{"--scale", "2x"}, "'2x'"},
      {{"--scale="}, "--scale"},
      {{"--data"}, "--data"},
      {{"--data="}, "--data"},
      {{"--data", "/no/such/folder"}, "'/no/such/folder'"},
      {{"--data", "/dev/null"}, "'/dev/null'"},  // not a folder
      {{"--music-volume", "101"}, "'101'"},
      {{"--effects-volume", "-5"}, "'-5'"},
      {{"--music-volume", "loud"}, "'loud'"},
      {{"--vsync", "yes"}, "'yes'"},
      {{"--mute=1"}, "--mute"},
      {{"-x"}, "-x"},
      {{"--window=1"}, "--window"},
      {{"--help", "--bogus"}, "--bogus"},  // no help over a mistake
  };
  for (const Case& c : cases) {
    Options o;
    std::string out;
    EXPECT_EQ(Parse(c.args, &o, &out), ParseResult::kError) << c.args[0];
    EXPECT_NE(out.find(c.named), std::string::npos) << out;
  }
}

}  // namespace
