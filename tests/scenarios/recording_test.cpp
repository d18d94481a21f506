// Recording a game as it is played and playing the recording back with vortane-replay: the
// same frames, the same state at every frame, the same table at the end; and frame-exact probes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "record/format.h"
#include "record/recorder.h"
#include "scenario_support.h"

namespace {

using namespace scenario;

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

rec::Recording ReadRecording(const fs::path& file) {
  std::ifstream in(file);
  rec::Recording r;
  std::string error;
  EXPECT_TRUE(rec::ParseRecording(in, r, error)) << error;
  return r;
}

void WriteRecordingFile(const rec::Recording& r, const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(rec::WriteRecording(r, f));
  std::fclose(f);
}

int Play(const fs::path& dir, const fs::path& recording, const std::string& name,
         const std::vector<std::string>& more = {}) {
  std::ofstream(dir / (name + ".replay")) << "frame 4294967295 state " << name << ".json\n";
  std::vector<std::string> args = {"--data",   (dir / "data").string(),
                                   "--play",   recording.string(),
                                   "--script", (dir / (name + ".replay")).string(),
                                   "--trace",  (dir / (name + ".jsonl")).string()};
  args.insert(args.end(), more.begin(), more.end());
  return RunProcess(VORTANE_REPLAY_BIN, args, dir, dir / (name + ".log"), {}, 600000);
}

// The parts of a final dump that the game alone decides.
void ExpectSameGame(const json& recorded, const json& played) {
  for (const char* key : {"Frames", "GameMode", "CurrentMenu", "MenuSelection", "InputFlags",
                          "AppActive", "FrameLimit", "ShowFrameRate", "GameState", "ObjectTable",
                          "MessageLines", "HighScores", "ExitCode"}) {
    EXPECT_EQ(recorded[key], played[key]) << key;
  }
}

// Moves one message of the recording a frame later (the first after frame `after` of the
// kind given), plays that back and expects the playback to tell the difference.
void ExpectMovedMessageNoticed(const fs::path& dir, const rec::Recording& r, uint32_t after,
                               rec::MessageKind kind, const std::vector<std::string>& trace) {
  rec::Recording moved = r;
  size_t k = 0;
  while (k < moved.Messages.size() &&
         (moved.Messages[k].Frame <= after || moved.Messages[k].Kind != kind)) {
    ++k;
  }
  ASSERT_LT(k, moved.Messages.size()) << "no message to move";
  moved.Messages[k].Frame += 1;
  moved.Messages[k].Idle = 0;
  std::stable_sort(moved.Messages.begin(), moved.Messages.end(),
                   [](const rec::Message& a, const rec::Message& b) { return a.Frame < b.Frame; });
  WriteRecordingFile(moved, dir / "moved.rec");
  int status = Play(dir, dir / "moved.rec", "moved");
  EXPECT_EQ(status, 3) << ReadText(dir / "moved.log");
  EXPECT_NE(ReadText(dir / "moved.log").find("differs from the recording"), std::string::npos)
      << ReadText(dir / "moved.log");
  EXPECT_NE(Lines(dir / "moved.jsonl"), trace);
}

void ExpectPlaybackMatches(const fs::path& dir) {
  rec::Recording r = ReadRecording(dir / "game.rec");
  ASSERT_TRUE(r.Ended);
  ASSERT_FALSE(r.Checks.empty());
  // The recorded game's table file goes, so that one the playback wrote would show.
  fs::remove(dir / "data" / "high.scr");
  ASSERT_EQ(Play(dir, dir / "game.rec", "played"), 0) << ReadText(dir / "played.log");
  std::vector<std::string> recorded = Lines(dir / "recorded.jsonl");
  std::vector<std::string> played = Lines(dir / "played.jsonl");
  ASSERT_EQ(recorded.size(), r.FrameStart.size());
  ASSERT_EQ(played.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    ASSERT_EQ(played[i], recorded[i]) << "frame " << i + 1;
  }
  ExpectSameGame(ReadJson(dir / "recorded.json"), ReadJson(dir / "played.json"));
  // The data folder's own table is left alone.
  EXPECT_FALSE(fs::exists(dir / "data" / "high.scr"));
}

// The mode each trace line shows, with the frame where each stretch of it starts.
std::vector<std::pair<int, int>> Modes(const std::vector<std::string>& trace) {
  std::vector<std::pair<int, int>> modes;
  for (const std::string& line : trace) {
    json j = json::parse(line);
    int mode = j["GameMode"];
    if (modes.empty() || modes.back().second != mode) modes.push_back({j["Frame"], mode});
  }
  return modes;
}

TEST(Recording, HeadlessRunPlaysBackFrameForFrame) {
  fs::path dir = MakeRunDir("recording_headless");
  // Menus, a game, the frame-rate box, the unlimited rate, a loss of the focus, and the end.
  std::ofstream(dir / "input.replay") << "at 173 down Down\nat 251 up Down\nat 389 press Up\n"
                                         "at 613 down Return\nat 671 up Return\n"
                                         "at 2001 press F11\nat 3337 down Space\n"
                                         "at 4119 press Left\nat 5555 press F12\n"
                                         "at 6123 down Up\nat 6124 up Up\nat 7001 press F12\n"
                                         "at 8500 focus 0\nat 9999 focus 1\n"
                                         "at 12345 press Right\nat 15000 press Escape\n"
                                         "at 15600 press Escape\nat 20003 quit\n";
  ASSERT_EQ(
      RunProcess(RECORD_HARNESS_BIN,
                 {"--record", (dir / "game.rec").string(), "--trace",
                  (dir / "recorded.jsonl").string(), "--state", (dir / "recorded.json").string(),
                  "--headless", (dir / "input.replay").string(), "--ticks", "777"},
                 dir / "data", dir / "harness.log", {}, 120000),
      0)
      << ReadText(dir / "harness.log");
  ExpectPlaybackMatches(dir);
  ExpectMovedMessageNoticed(dir, ReadRecording(dir / "game.rec"), 100, rec::MessageKind::KeyDown,
                            Lines(dir / "recorded.jsonl"));
}

// A plan of SDL input at irregular real-time intervals: through the menus into a game that is
// lost life by life with fire held, the frame-rate box and the unlimited rate switched on, a
// name typed into the table, back to the menu and out.
std::string Plan() {
  std::mt19937 rng(20261218);
  auto wait = [&](int lo, int hi) {
    return "wait " + std::to_string(std::uniform_int_distribution<int>(lo, hi)(rng)) + "\n";
  };
  // Held across a frame: a key down and up again between two frames has no effect, and on a
  // loaded machine a frame can take longer than any hold.
  auto press = [&](const std::string& key) {
    return "down " + key + "\n" + wait(45, 120) + "frames 2\nup " + key + "\n";
  };
  std::string plan = "mode 2\n" + wait(200, 400);
  plan += press("Down") + wait(50, 300) + press("Up") + wait(50, 300) + press("Return");
  plan += "mode 1\n" + wait(100, 400) + press("F11") + wait(50, 200) + press("F12");
  plan += wait(50, 200) + "down Space\n";
  for (int i = 0; i < 12; ++i) {
    const char* keys[] = {"Left", "Right", "Up", "Down", "Shift"};
    plan += wait(80, 700) + press(keys[i % 5]);
  }
  // A new life lets go of the fire key: keep it repeating, as a held key does. Not to the end:
  // a ship that scores earns lives and can last for minutes, so after 20 s it stops firing,
  // and the enemies end the game.
  plan += "repeat 3 Space 20\n" + wait(100, 300) + "up Space\nmode 3\n" + wait(50, 200);
  // One character a frame: the name entry takes one between two frames.
  for (const char* c : {"R", "e", "c", "x"}) {
    plan += "text " + std::string(c) + "\n" + wait(45, 250) + "frames 2\n";
  }
  plan += press("Back") + wait(60, 200) + press("Return");
  plan += "mode 0\n" + wait(300, 600) + press("Return") + "mode 2\n" + wait(100, 300) + "quit\n";
  return plan;
}

// A table of zero scores: a score equal to an entry's goes above it, so any game takes the first
// place, even one that scored nothing (a loaded machine can run few frames while fire is held).
void WriteZeroTable(const fs::path& file) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 10; ++i) {
    uint8_t record[38] = {};  // score 0
    record[4] = 1;            // level
    std::snprintf(reinterpret_cast<char*>(record + 8), 30, "Low %d", i);
    bytes.insert(bytes.end(), record, record + 38);
  }
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(Recording, RealProgramOnSdlPlaysBackFrameForFrame) {
  fs::path dir = MakeRunDir("recording_sdl");
  std::ofstream(dir / "input.plan") << Plan();
  WriteZeroTable(dir / "data" / "high.scr");
  ASSERT_EQ(RunProcess(RECORD_HARNESS_BIN,
                       {"--record", (dir / "game.rec").string(), "--trace",
                        (dir / "recorded.jsonl").string(), "--state",
                        (dir / "recorded.json").string(), "--sdl", (dir / "input.plan").string()},
                       dir / "data", dir / "harness.log",
                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                        "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIODELAY=0"},
                       400000),
            0)
      << ReadText(dir / "harness.log");
  // The run went where the plan took it: menu, play, name entry, table, menu.
  std::vector<int> modes;
  for (const auto& [frame, mode] : Modes(Lines(dir / "recorded.jsonl"))) modes.push_back(mode);
  // On a loaded machine the first frame can come before the title (on the loop's fourth pass).
  if (modes.size() > 1 && modes[0] == 0) modes.erase(modes.begin());
  EXPECT_EQ(modes, (std::vector<int>{2, 1, 3, 0, 2}));
  json recorded = ReadJson(dir / "recorded.json");
  EXPECT_EQ(recorded["HighScores"][0]["Name"].get<std::string>().substr(0, 3), "Rec")
      << recorded["HighScores"].dump();
  ExpectPlaybackMatches(dir);
  ExpectMovedMessageNoticed(dir, ReadRecording(dir / "game.rec"), 100, rec::MessageKind::KeyDown,
                            Lines(dir / "recorded.jsonl"));
}

// The shipped program's own --record: a few seconds of its title and menu, ended by SDL's quit
// event (SIGTERM), play back frame for frame.
TEST(Recording, RealProgramsRecordingPlaysBack) {
  fs::path dir = MakeRunDir("recording_binary");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (std::string e : {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}) {
      putenv(strdup(e.c_str()));
    }
    putenv(strdup(("XDG_DATA_HOME=" + (dir / "xdg-data").string()).c_str()));
    putenv(strdup(("XDG_CONFIG_HOME=" + (dir / "xdg-config").string()).c_str()));
    std::string data = (dir / "data").string(), record = (dir / "game.rec").string();
    std::string trace = (dir / "recorded.jsonl").string();
    execl(VORTANE_BIN, VORTANE_BIN, "--window", "--scale", "1", "--data", data.c_str(), "--record",
          record.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the menu has run a while (a loaded machine starts slowly), then the quit request.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Lines(dir / "recorded.jsonl").size() < 60 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  rec::Recording r = ReadRecording(dir / "game.rec");
  ASSERT_TRUE(r.Ended);
  ASSERT_FALSE(r.Messages.empty());
  EXPECT_EQ(r.Messages.back().Kind, rec::MessageKind::Close);
  ASSERT_EQ(Play(dir, dir / "game.rec", "played"), 0) << ReadText(dir / "played.log");
  std::vector<std::string> recorded = Lines(dir / "recorded.jsonl");
  EXPECT_GE(recorded.size(), 60u);
  EXPECT_EQ(Lines(dir / "played.jsonl"), recorded);

  // Watched in the program's own window at the recorded pace, to its end; one made by another
  // program is refused before it plays.
  const std::vector<std::string> sdl = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                        "XDG_DATA_HOME=" + (dir / "xdg-data").string(),
                                        "XDG_CONFIG_HOME=" + (dir / "xdg-config").string()};
  const std::vector<std::string> watch = {
      "--window", "--scale", "1", "--data", (dir / "data").string(), "--play"};
  std::vector<std::string> args = watch;
  args.push_back((dir / "game.rec").string());
  EXPECT_EQ(RunProcess(VORTANE_BIN, args, dir, dir / "watched.log", sdl, 120000), 0)
      << ReadText(dir / "watched.log");
  EXPECT_NE(ReadText(dir / "watched.log").find("frames, as recorded"), std::string::npos)
      << ReadText(dir / "watched.log");
  std::string text = ReadText(dir / "game.rec");
  size_t at = text.find("\nprogram ") + 1;
  std::ofstream(dir / "other.rec") << text.substr(0, at) << "program vortane 0.0.1\n"
                                   << text.substr(text.find('\n', at) + 1);
  args.back() = (dir / "other.rec").string();
  EXPECT_EQ(RunProcess(VORTANE_BIN, args, dir, dir / "refused.log", sdl, 120000), 2);
  EXPECT_NE(ReadText(dir / "refused.log").find("--force plays it"), std::string::npos)
      << ReadText(dir / "refused.log");
}

// kill -9 while a game is recorded loses at most a second of it, and what is left plays with
// --partial to its last recorded frame, frame for frame.
TEST(Recording, KilledProgramsRecordingPlaysToItsLastFrame) {
  fs::path dir = MakeRunDir("recording_killed");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (std::string e : {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}) {
      putenv(strdup(e.c_str()));
    }
    putenv(strdup(("XDG_DATA_HOME=" + (dir / "xdg-data").string()).c_str()));
    putenv(strdup(("XDG_CONFIG_HOME=" + (dir / "xdg-config").string()).c_str()));
    std::string data = (dir / "data").string(), record = (dir / "game.rec").string();
    std::string trace = (dir / "recorded.jsonl").string();
    execl(VORTANE_BIN, VORTANE_BIN, "--window", "--scale", "1", "--data", data.c_str(), "--record",
          record.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Lines(dir / "recorded.jsonl").size() < 120 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> recorded = Lines(dir / "recorded.jsonl");
  if (!recorded.empty() && !recorded.back().ends_with('}')) recorded.pop_back();  // cut by the kill
  ASSERT_GE(recorded.size(), 100u);
  rec::Recording r;
  {
    std::ifstream in(dir / "game.rec");
    std::string error;
    ASSERT_TRUE(rec::ParseRecording(in, r, error, true)) << error;
  }
  ASSERT_FALSE(r.Ended);
  // The trace (written a frame at a time) shows the frames that ran; the recording has all but
  // the last second of them.
  ASSERT_GE(recorded.size(), r.FrameStart.size());
  uint32_t ran = json::parse(recorded.back())["Time"];
  EXPECT_LE(ran - r.FrameStart.back(), 1000u)
      << r.FrameStart.size() << " of " << recorded.size() << " frames";
  EXPECT_NE(Play(dir, dir / "game.rec", "whole"), 0) << "a cut recording played without --partial";
  ASSERT_EQ(Play(dir, dir / "game.rec", "played", {"--partial"}), 0)
      << ReadText(dir / "played.log");
  EXPECT_NE(ReadText(dir / "played.log").find("played to its last frame"), std::string::npos);
  recorded.resize(r.FrameStart.size());
  EXPECT_EQ(Lines(dir / "played.jsonl"), recorded);
}

// A headless recording made in dir (game.rec, recorded.jsonl, recorded.json).
void RecordHeadless(const fs::path& dir, const std::string& script,
                    const std::vector<std::string>& more = {}) {
  std::ofstream(dir / "input.replay") << script;
  std::vector<std::string> args = {"--record",   (dir / "game.rec").string(),
                                   "--trace",    (dir / "recorded.jsonl").string(),
                                   "--state",    (dir / "recorded.json").string(),
                                   "--headless", (dir / "input.replay").string(),
                                   "--ticks",    "4711"};
  args.insert(args.end(), more.begin(), more.end());
  ASSERT_EQ(RunProcess(RECORD_HARNESS_BIN, args, dir / "data", dir / "harness.log", {}, 120000), 0)
      << ReadText(dir / "harness.log");
}

constexpr const char* kShortGame =
    "at 300 press Return\nat 3000 down Space\nat 6000 up Space\nat 9000 quit\n";

// A game played without sound plays back without it: no music the player never heard, and the
// trace line for line.
TEST(Recording, GameWithoutSoundPlaysBackWithoutIt) {
  fs::path dir = MakeRunDir("recording_no_sound");
  RecordHeadless(dir, kShortGame, {"--no-sound"});
  EXPECT_NE(ReadText(dir / "game.rec").find("\nsound 0\n"), std::string::npos);
  ExpectPlaybackMatches(dir);
}

// The playback as a video a standard player takes: its length, frame rate, size and sound.
TEST(Recording, PlaybackMakesAVideoWithItsSound) {
  fs::path dir = MakeRunDir("recording_video");
  RecordHeadless(dir, kShortGame);
  rec::Recording r = ReadRecording(dir / "game.rec");
  ASSERT_EQ(Play(dir, dir / "game.rec", "video",
                 {"--video", (dir / "game.mp4").string(), "--scale", "2"}),
            0)
      << ReadText(dir / "video.log");
  EXPECT_NE(ReadText(dir / "video.log").find("frames a second"), std::string::npos);
  ASSERT_EQ(RunProcess("/usr/bin/ffprobe",
                       {"-v", "error", "-show_entries",
                        "stream=codec_type,width,height,r_frame_rate,channels:format=duration",
                        "-of", "default=noprint_wrappers=1", (dir / "game.mp4").string()},
                       dir, dir / "probe.txt"),
            0)
      << ReadText(dir / "probe.txt");
  std::string probe = ReadText(dir / "probe.txt");
  for (const char* want : {"codec_type=video", "width=1280", "height=960", "r_frame_rate=30/1",
                           "codec_type=audio", "channels=2"}) {
    EXPECT_NE(probe.find(want), std::string::npos) << want << " in " << probe;
  }
  size_t at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  double seconds = std::stod(probe.substr(at + 9));
  EXPECT_NEAR(seconds, r.FrameStart.back() / 1000.0, 0.5) << probe;
}

// Replaces the first line that starts with `from` by `to` (or drops it when to is empty).
std::string Edited(const std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.rfind("\n" + from) + 1;
  EXPECT_NE(at, 0u) << from;
  size_t end = text.find('\n', at);
  return text.substr(0, at) + to + (to.empty() ? "" : "\n") + text.substr(end + 1);
}

// A recording says what made it; a playback by another build or data, or without the sound the
// game had, is refused with a line naming what differs, and --force plays it anyway. A recording
// of the first format plays, with a line saying it cannot be checked.
TEST(Recording, PlaybackNamesWhatDiffersFromWhatMadeIt) {
  fs::path dir = MakeRunDir("recording_made_by");
  RecordHeadless(dir, kShortGame);
  const std::string text = ReadText(dir / "game.rec");
  size_t data = text.find("\ndata ");
  ASSERT_NE(data, std::string::npos) << text;
  std::string dataName = text.substr(data + 6, text.find(' ', data + 6) - data - 6);
  const std::string zeros(64, '0');
  struct Case {
    std::string name, text;
    std::vector<std::string> args;
    std::string want;
  };
  const Case cases[] = {
      {"program",
       Edited(text, "program ", "program vortane 0.0.1"),
       {},
       "program: recorded by \"vortane 0.0.1\", this is \"vortane "},
      {"digest",
       Edited(text, "data " + dataName, "data " + dataName + " " + zeros),
       {},
       "data file " + dataName + " differs from the one the recorded game read"},
      {"sound", text, {"--no-sound"}, "sound: the recorded game had sound, this playback has none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / "other.rec", std::ios::trunc) << c.text;
    EXPECT_EQ(Play(dir, dir / "other.rec", "other", c.args), 2);
    std::string log = ReadText(dir / "other.log");
    EXPECT_NE(log.find(c.want), std::string::npos) << log;
    EXPECT_NE(log.find("--force plays it"), std::string::npos) << log;
    std::vector<std::string> forced = c.args;
    forced.push_back("--force");
    EXPECT_EQ(Play(dir, dir / "other.rec", "forced", forced), 0) << ReadText(dir / "forced.log");
    EXPECT_NE(ReadText(dir / "forced.log").find("all the same"), std::string::npos);
  }
  // A data file gone is named before anything runs.
  fs::remove(dir / "data" / dataName);
  EXPECT_EQ(Play(dir, dir / "game.rec", "missing"), 2);
  EXPECT_NE(ReadText(dir / "missing.log").find("data file " + dataName + ": missing"),
            std::string::npos)
      << ReadText(dir / "missing.log");
}

TEST(Recording, FirstFormatStillPlaysBack) {
  fs::path dir = MakeRunDir("recording_first_format");
  RecordHeadless(dir, kShortGame);
  // The same game as the first format wrote it: no program, sound, data, reads or saves, and
  // an end without the exit code. Its table was "none", as the play folder has it.
  std::string v1;
  for (const std::string& line : Lines(dir / "game.rec")) {
    std::string verb = line.substr(0, line.find(' '));
    if (verb == "vortane-recording") {
      v1 += "vortane-recording 1\nscores none\n";
    } else if (verb == "end") {
      v1 += line.substr(0, line.rfind(' ')) + "\n";
    } else if (verb != "program" && verb != "sound" && verb != "data" && verb != "read" &&
               verb != "save") {
      ASSERT_EQ(line.find('*'), std::string::npos) << "a repeat in: " << line;
      v1 += line + "\n";
    }
  }
  std::ofstream(dir / "first.rec") << v1;
  ASSERT_EQ(Play(dir, dir / "first.rec", "played"), 0) << ReadText(dir / "played.log");
  EXPECT_NE(ReadText(dir / "played.log").find("cannot be checked"), std::string::npos);
  EXPECT_EQ(Lines(dir / "played.jsonl"), Lines(dir / "recorded.jsonl"));
}

// The real games kept in tests/recordings, recorded with the real program under Xvfb by
// scripts/record-game: menus, a game with the level keys, Alt+Enter, a loss of the focus, fire
// held through every life, a name typed into the table, with sound and without. When the game
// changes on purpose they are recorded again, and the commit says why.
std::vector<fs::path> ReferenceRecordings() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(REFERENCE_RECORDINGS_DIR)) {
    if (e.path().extension() == ".rec") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Each plays to its recorded end with every checkpoint holding. The pictures and sounds change
// on their own, and the game's logic depends on none of them, so the data check is relaxed
// (--force): the checkpoints and the end are not.
TEST(ReferenceRecordings, PlayToTheirRecordedEnd) {
  std::vector<fs::path> files = ReferenceRecordings();
  ASSERT_GE(files.size(), 2u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    fs::path dir = MakeRunDir("reference_" + file.stem().string());
    rec::Recording r = ReadRecording(file);
    ASSERT_TRUE(r.Ended);
    // Recorded by this build's recorder: a checkpoint every kCheckEvery frames.
    ASSERT_EQ(r.Checks.size(), r.EndFrames / rec::kCheckEvery);
    for (size_t i = 0; i < r.Checks.size(); ++i) {
      ASSERT_EQ(r.Checks[i].Frame, (i + 1) * rec::kCheckEvery);
    }
    ASSERT_EQ(Play(dir, file, "played", {"--force"}), 0) << ReadText(dir / "played.log");
    EXPECT_NE(ReadText(dir / "played.log")
                  .find("program ended at " + std::to_string(r.FrameStart.back())),
              std::string::npos)
        << ReadText(dir / "played.log");
    json state = ReadJson(dir / "played.json");
    EXPECT_EQ(state["Frames"], r.EndFrames);
    EXPECT_EQ(state["ExitCode"], r.ExitCode.value_or(-1));
  }
}

// `at T` in a playback lands where the real game was at T: after every frame that began
// before T; the dump's time is T.
TEST(ReferenceRecordings, TimedLinesFollowTheRecordedClock) {
  fs::path file = ReferenceRecordings().front();
  rec::Recording r = ReadRecording(file);
  fs::path dir = MakeRunDir("reference_clock");
  std::vector<uint32_t> times;
  for (size_t k :
       {size_t{1}, r.FrameStart.size() / 3, r.FrameStart.size() / 2, r.FrameStart.size() - 2}) {
    for (uint32_t d : {0u, 1u}) times.push_back(r.FrameStart[k] + d);
  }
  std::string script;
  for (uint32_t t : times)
    script += "at " + std::to_string(t) + " state t" + std::to_string(t) + ".json\n";
  std::ofstream(dir / "timed.replay") << script;
  ASSERT_EQ(RunProcess(VORTANE_REPLAY_BIN,
                       {"--data", (dir / "data").string(), "--play", file.string(), "--force",
                        "--script", (dir / "timed.replay").string()},
                       dir, dir / "timed.log", {}, 600000),
            0)
      << ReadText(dir / "timed.log");
  for (uint32_t t : times) {
    SCOPED_TRACE(t);
    json dump = ReadJson(dir / ("t" + std::to_string(t) + ".json"));
    size_t before = static_cast<size_t>(
        std::lower_bound(r.FrameStart.begin(), r.FrameStart.end(), t) - r.FrameStart.begin());
    EXPECT_EQ(dump["Frames"], before);
    EXPECT_EQ(dump["Time"], t);
  }
}

// The table shown twice from the main menu, each time read and (with no table) saved.
constexpr const char* kTableTwice =
    "at 300 press Down\nat 600 press Return\nat 2500 press Return\nat 3500 press Return\n"
    "at 5500 press Return\nat 7000 quit\n";

// Runs the record harness on kTableTwice in dir/data; with a mode other than "", on a file
// system of its own there (a tmpfs in a mount namespace of the harness's own): "full", filled
// to its last byte, or "read-only". Returns the harness's exit status.
int RecordOnFileSystem(const fs::path& dir, const std::string& mode) {
  std::ofstream(dir / "input.replay") << kTableTwice;
  std::vector<std::string> harness = {"--record",   (dir / "game.rec").string(),
                                      "--trace",    (dir / "recorded.jsonl").string(),
                                      "--state",    (dir / "recorded.json").string(),
                                      "--headless", (dir / "input.replay").string(),
                                      "--ticks",    "991"};
  if (mode.empty())
    return RunProcess(RECORD_HARNESS_BIN, harness, dir / "data", dir / "harness.log");
  fs::create_directories(dir / "fs");
  const std::string script =
      "set -e; mode=$1 data=$2 here=$3; shift 3\n"
      "mount -t tmpfs -o size=256k tmpfs \"$here\"\n"
      "for f in \"$data\"/*; do ln -s \"$(readlink -f \"$f\")\" \"$here/\"; done\n"
      "if [ \"$mode\" = full ]; then dd if=/dev/zero of=\"$here/filler\" bs=4096 2>/dev/null || "
      "true;"
      " dd if=/dev/zero of=\"$here/filler2\" bs=1 2>/dev/null || true; fi\n"
      "if [ \"$mode\" = read-only ]; then mount -o remount,ro \"$here\"; fi\n"
      "cd \"$here\"; exec \"$@\"\n";
  std::vector<std::string> args = {"-rm",
                                   "sh",
                                   "-c",
                                   script,
                                   "sh",
                                   mode,
                                   (dir / "data").string(),
                                   (dir / "fs").string(),
                                   RECORD_HARNESS_BIN};
  args.insert(args.end(), harness.begin(), harness.end());
  return RunProcess("/usr/bin/unshare", args, dir, dir / "harness.log");
}

// A game whose table was empty, or whose saves failed on a full disk or a read-only folder,
// plays back exactly: the playback gives the game what each read and save found then.
TEST(Recording, GamesWhoseTableCouldNotBeSavedPlayBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "read high.scr empty"},
      {"full", "save high.scr failed none"},
      {"read-only", "save high.scr failed none"},
  };
  for (const auto& [mode, line] : cases) {
    SCOPED_TRACE(mode);
    fs::path dir = MakeRunDir(std::string("recording_table_") + (*mode ? mode : "empty"));
    if (*mode == '\0') std::ofstream(dir / "data" / "high.scr");  // empty
    int status = RecordOnFileSystem(dir, mode);
    if (*mode != '\0' && status != 0 &&
        ReadText(dir / "harness.log").find("mount") != std::string::npos) {
      GTEST_SKIP() << "no tmpfs of our own here: " << ReadText(dir / "harness.log");
    }
    ASSERT_EQ(status, 0) << ReadText(dir / "harness.log");
    std::string text = ReadText(dir / "game.rec");
    EXPECT_NE(text.find(line), std::string::npos) << text;
    ExpectPlaybackMatches(dir);
  }
}

TEST(Recording, BrokenRecordingsAreRefusedWithTheirReason) {
  fs::path dir = MakeRunDir("recording_broken");
  const std::pair<const char*, const char*> cases[] = {
      {"", "the recording is empty"},
      {"vortane-recording 3\nend 0\n", "version \"3\" is not known"},
      {"some other file\n", "not a Vortane recording"},
      {"vortane-recording 1\nf 1 40:1\nm 1 0 down Up\n", "cut short"},
      {"vortane-recording 1\nm 0 0 down Sideways\nend 0\n", "line 2: unknown key"},
      {"vortane-recording 1\nf 1 40:1 33:1\nm 1 0 down Up\nend 2\n",
       "line 3: frame 1 out of order"},
      {"vortane-recording 1\nf 1 40:1\nm 99999999999 0 up Up\n", "line 3: bad frame number"},
  };
  for (const auto& [text, want] : cases) {
    std::ofstream(dir / "bad.rec", std::ios::trunc) << text;
    int status = Play(dir, dir / "bad.rec", "bad");
    EXPECT_EQ(status, 2) << text;
    EXPECT_NE(ReadText(dir / "bad.log").find(want), std::string::npos)
        << text << " gave " << ReadText(dir / "bad.log");
  }
}

TEST(FrameScript, ProbesAndInputLandOnTheirFrame) {
  fs::path dir = MakeRunDir("frame_probes");
  // Return before frame 40 starts the game in frame 40; the dumps are those of the trace lines.
  const int frames[] = {1, 39, 40, 41, 250};
  std::string script = "frame 40 press Return\nframe 200 down Space\nframe 230 up Space\n";
  for (int f : frames)
    script += "frame " + std::to_string(f) + " state f" + std::to_string(f) + ".json\n";
  ASSERT_EQ(RunReplay(dir, script, {"--until", "12000", "--trace", "trace.jsonl"}), 0)
      << ReadText(dir / "replay.log");
  std::vector<std::string> trace = Lines(dir / "trace.jsonl");
  ASSERT_GE(trace.size(), 250u);
  for (int f : frames) {
    SCOPED_TRACE(f);
    json dump = ReadJson(dir / ("f" + std::to_string(f) + ".json"));
    json line = json::parse(trace[static_cast<size_t>(f) - 1]);
    EXPECT_EQ(dump["Frames"], f);
    EXPECT_EQ(line["Frame"], f);
    EXPECT_EQ(dump["GameMode"], line["GameMode"]);
    EXPECT_EQ(dump["GameState"]["Score"], line["GameState"]["Score"]);
    EXPECT_EQ(dump["GameState"]["FrameCount"], line["GameState"]["FrameCount"]);
    EXPECT_EQ(dump["GameState"]["ScrollY"], line["GameState"]["ScrollY"]);
    EXPECT_EQ(dump["ObjectTable"].size(), [&] {
      int n = 0;
      for (const auto& [kind, count] : line["Objects"].items()) n += count.get<int>();
      return static_cast<size_t>(n);
    }());
  }
  std::vector<std::pair<int, int>> modes = Modes(trace);
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes[0], std::make_pair(1, 2));
  EXPECT_EQ(modes[1], std::make_pair(40, 1));
  // Fire held from frame 200 to 229: the first shot's sound comes in frame 200.
  EXPECT_EQ(json::parse(trace[198])["Sounds"], json::array());
  EXPECT_NE(json::parse(trace[199])["Sounds"], json::array());
}

}  // namespace
