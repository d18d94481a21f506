// The sound effects, the music tracks, the music ring's resource, and the generator's
// determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "asset_files.h"
#include "embedded_resources.h"
#include "platform/resources.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

Wave LoadWave(const std::string& file) {
  std::vector<uint8_t> b = ReadBytes(GamePath(file));
  return ParseWave(b.data(), b.size());
}

// The figures every sound must meet: no sample at full scale, no offset, no click at the ends.
void CheckSignal(const Wave& w, const std::string& what) {
  ASSERT_FALSE(w.samples.empty()) << what;
  int peak = 0;
  double sum = 0;
  for (int16_t s : w.samples) {
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    sum += s;
  }
  EXPECT_LT(peak, 32767) << what << " reaches full scale";
  EXPECT_GT(peak, 3000) << what << " is (nearly) silent";
  EXPECT_LT(std::fabs(sum / w.samples.size()), 100.0) << what << " has a DC offset";
  for (int ch = 0; ch < w.channels; ++ch) {
    EXPECT_LT(std::abs(w.samples[ch]), 330) << what << " starts with a click";
    EXPECT_LT(std::abs(w.samples[w.samples.size() - w.channels + ch]), 330)
        << what << " ends with a click";
  }
}

double Seconds(const Wave& w) {
  return static_cast<double>(w.samples.size()) / w.channels / w.rate;
}

}  // namespace

TEST(Sounds, EffectsAreShortDistinct16BitPcm) {
  // Sound numbers 1..10 by file.
  const char* const files[] = {"data17.ruk", "data18.ruk", "data13.ruk", "data14.ruk",
                               "data19.ruk", "data20.ruk", "data21.ruk", "data12.ruk",
                               "data15.ruk", "data16.ruk"};
  std::vector<std::vector<int16_t>> seen;
  for (const char* f : files) {
    Wave w = LoadWave(f);
    ASSERT_TRUE(w.ok) << f << ": no \"fmt \" and \"data\" chunks";
    EXPECT_EQ(w.format, 1) << f;
    EXPECT_EQ(w.bits, 16) << f;
    EXPECT_EQ(w.rate, 22050u) << f;
    EXPECT_TRUE(w.channels == 1 || w.channels == 2) << f;
    EXPECT_GE(Seconds(w), 0.08) << f;
    EXPECT_LE(Seconds(w), 1.5) << f;
    CheckSignal(w, f);
    for (const auto& other : seen) EXPECT_NE(other, w.samples) << f << " repeats another effect";
    seen.push_back(w.samples);
  }
}

TEST(Sounds, MusicTracksFitTheRing) {
  // The first track is what a player hears nearly always (every life and level starts the list
  // again), so it is the long one; the others stay short, for the browser's download.
  const std::pair<const char*, std::pair<double, double>> tracks[] = {
      {"data1.ruk", {120, 150}}, {"data2.ruk", {30, 90}}, {"data3.ruk", {30, 90}}};
  for (const auto& [f, seconds] : tracks) {
    std::vector<uint8_t> b = ReadBytes(GamePath(f));
    EXPECT_GE(b.size(), 21000u) << f;
    Wave w = ParseWave(b.data(), b.size());
    ASSERT_TRUE(w.ok) << f;
    // The music reads a 1,000-byte header and must find the sound data there.
    EXPECT_LT(w.dataOffset, 1000u) << f;
    EXPECT_EQ(w.format, 1) << f;
    EXPECT_EQ(w.channels, 2) << f;
    EXPECT_EQ(w.bits, 16) << f;
    EXPECT_EQ(w.rate, 22050u) << f;
    EXPECT_EQ(w.dataSize % 4, 0u) << f;
    EXPECT_GE(Seconds(w), seconds.first) << f;
    EXPECT_LE(Seconds(w), seconds.second) << f;
    // Tracks are spliced end to start: both ends are quiet, so the join cannot click.
    CheckSignal(w, f);
  }
}

TEST(Resources, MusicIsTheRingsFormatWithExactly600000Bytes) {
  RegisterEmbeddedResources();
  HRSRC r = FindResourceA(nullptr, "MUSIC", "WAVE");
  ASSERT_NE(r, nullptr);
  const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, r)));
  ASSERT_NE(p, nullptr);
  Wave w = ParseWave(p, SizeofResource(nullptr, r));
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.rate, 22050u);
  EXPECT_EQ(w.dataSize, 600000u);
}

// The build has run the generator already, for the data and for the previews: fresh runs must
// write the very same bytes, every data file, preview and the embedded resources alike.
TEST(Generator, AFreshRunWritesWhatTheBuildHas) {
  testsupport::TempDir run;
  const fs::path game = run.Path() / "game";
  const fs::path embedded = run.Path() / "embedded.cpp";
  const std::string program = std::string("\"") + ASSETGEN_PROGRAM + "\" ";
  const std::string fonts = std::string(" \"") + ASSETGEN_FONTS + "\" > /dev/null";
  for (const std::string& cmd :
       {program + "\"" + game.string() + "\" \"" + embedded.string() + "\"" + fonts,
        program + "--previews \"" + game.string() + "\"" + fonts}) {
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), game);
    written.push_back(rel.string());
    EXPECT_EQ(testsupport::ReadBytes(entry.path()),
              testsupport::ReadBytes(fs::path(VORTANE_GAME_DIR) / rel))
        << rel;
  }
  EXPECT_EQ(testsupport::ReadBytes(embedded), testsupport::ReadBytes(BUILD_EMBEDDED_SOURCE));
  // Every data file the game reads is among them.
  for (int n = 1; n <= 23; ++n) {
    const std::string name = "data" + std::to_string(n) + ".ruk";
    EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
  }
}
