/*
 * Runs lists of arguments through ParseOptions and checks the result code, the fields set and the
 * text written. Parse puts a program name in front of each list, so the cases hold only what a
 * user would type. The tests cover lists that start the program, the two options that end it with
 * a text, and lists that must fail.
 */
#include "desktop/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The list is taken by value, so the inserted name stays out of the caller's copy and c.args[0]
// below is still the case's own first argument.
ParseResult Parse(std::vector<const char*> args, Options* o, std::string* out) {
  args.insert(args.begin(), "vortane");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, out);
}

TEST(CommandLine, OptionsSetTheirFields) {
  Options o;
  std::string out;
  ASSERT_EQ(Parse({"--window", "--scale", "3", "--data", "/d", "--no-sound"}, &o, &out),
            ParseResult::kRun)
      << out;
  EXPECT_EQ(o.fullscreen, false);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_TRUE(o.noSound);

  Options p;
  ASSERT_EQ(Parse({"--window", "--fullscreen", "--scale=fit", "--data=x"}, &p, &out),
            ParseResult::kRun);
  EXPECT_EQ(p.fullscreen, true);  // the last one counts
  // The word fit is stored as 0, yet a typed 0 is an error in MistakesAreNamed.
  EXPECT_EQ(p.scale, 0);
  EXPECT_EQ(p.dataDir, "x");

  Options none;
  ASSERT_EQ(Parse({}, &none, &out), ParseResult::kRun);
  // An empty optional tells "not given" apart from a given false or 0.
  EXPECT_FALSE(none.fullscreen.has_value());
  EXPECT_FALSE(none.scale.has_value());
  EXPECT_FALSE(none.noSound);
}

TEST(CommandLine, HelpAndVersionEndTheProgramWithTheirText) {
  Options o;
  std::string out;
  ASSERT_EQ(Parse({"--help"}, &o, &out), ParseResult::kExit);
  for (const char* option : {"--help", "--version", "--fullscreen", "--window", "--scale N|fit",
                             "--data DIR", "--no-sound"}) {
    EXPECT_NE(out.find(option), std::string::npos) << option;
  }
  Options v;
  ASSERT_EQ(Parse({"--version"}, &v, &out), ParseResult::kExit);
  // A search from position 0 can match only at the very start of the text.
  EXPECT_EQ(out.rfind("vortane ", 0), 0u) << out;
}

TEST(CommandLine, MistakesAreNamed) {
  struct Case {
    std::vector<const char*> args;
    const char* named;
  };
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
