// Scenarios through vortane-replay: one script each, run as one process in a folder of its own,
// checked on the JSON dumps, the screenshots and the captured audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "scenario_support.h"

namespace {

using namespace scenario;

// Script lines that dump the state (and, with shots, the screen) at every step ms from `from`
// to `to`, into p-<time>.json and p-<time>.png.
std::string Probes(uint32_t from, uint32_t to, uint32_t step, bool shots = false) {
  std::string s;
  for (uint32_t t = from; t <= to; t += step) {
    s += "at " + std::to_string(t) + " state p-" + std::to_string(t) + ".json\n";
    if (shots) s += "at " + std::to_string(t) + " shot p-" + std::to_string(t) + ".png\n";
  }
  return s;
}

// The probe dumps of a run, by time.
std::map<uint32_t, json> LoadProbes(const fs::path& dir, uint32_t from, uint32_t to,
                                    uint32_t step) {
  std::map<uint32_t, json> states;
  for (uint32_t t = from; t <= to; t += step) {
    states[t] = ReadJson(dir / ("p-" + std::to_string(t) + ".json"));
  }
  return states;
}

int CountKind(const json& state, int kind) {
  int n = 0;
  for (const json& o : state["ObjectTable"]) n += o["Kind"] == kind;
  return n;
}

std::vector<json> ObjectsOfKind(const json& state, int kind) {
  std::vector<json> out;
  for (const json& o : state["ObjectTable"]) {
    if (o["Kind"] == kind) out.push_back(o);
  }
  return out;
}

bool HasMessage(const json& state, const std::string& text) {
  for (const json& line : state["MessageLines"]) {
    if (line["Active"] == 1 && line["Text"] == text) return true;
  }
  return false;
}

int64_t PaletteSum(const json& state) {
  int64_t sum = 0;
  for (const json& c : state["Palette"]) sum += c[0].get<int>() + c[1].get<int>() + c[2].get<int>();
  return sum;
}

// The time of the first probe in the given mode, or 0.
uint32_t FirstInMode(const std::map<uint32_t, json>& probes, int mode) {
  for (const auto& [t, s] : probes) {
    if (s["GameMode"] == mode) return t;
  }
  return 0;
}

bool AllBlack(const Image& image) {
  return std::all_of(image.Rgb.begin(), image.Rgb.end(), [](uint8_t v) { return v == 0; });
}

TEST(Scenario, StartUpShowsTitleAndMainMenuBeforeAnyFrame) {
  fs::path dir = MakeRunDir("startup_menu");
  ASSERT_EQ(RunReplay(dir, ScriptText("startup_menu.replay") + Probes(0, 80, 1, true), {}), 0)
      << ReadText(dir / "replay.log");
  auto probes = LoadProbes(dir, 0, 80, 1);
  Image title;
  ASSERT_TRUE(ReadBmp8(dir / "data" / "data4.ruk", title));

  uint32_t menuAt = FirstInMode(probes, 2);
  ASSERT_GT(menuAt, 0u) << "no main menu within 80 ms";
  for (const auto& [t, s] : probes) {
    SCOPED_TRACE(t);
    Image shot;
    ASSERT_TRUE(ReadPng(dir / ("p-" + std::to_string(t) + ".png"), shot));
    if (t < menuAt) {
      // Start-up leaves a cleared screen in ModeStill until the delay runs out.
      EXPECT_EQ(s["GameMode"], 0);
      EXPECT_TRUE(AllBlack(shot));
      EXPECT_EQ(s["Music"]["MusicSuspended"], 1);
    }
  }
  const json& first = probes[menuAt];
  // The menu comes on a loop pass, not in a frame: none has run yet, and the title picture is
  // on screen exactly as the file holds it.
  EXPECT_EQ(first["Frames"], 0);
  EXPECT_EQ(first["CurrentMenu"], 0);
  EXPECT_EQ(first["MenuSelection"], 0);
  EXPECT_EQ(first["Music"]["MusicSuspended"], 0);
  EXPECT_EQ(first["AppActive"], 1);
  Image shot;
  ASSERT_TRUE(ReadPng(dir / ("p-" + std::to_string(menuAt) + ".png"), shot));
  EXPECT_EQ(DifferentPixels(shot, title), 0);
  // Start-up and the loop's own passes take a few milliseconds of spinning, never a frame's
  // 31 ms: the fourth pass comes well before the first frame would.
  EXPECT_LT(menuAt, 30u);

  // Messages count as passes: with three of them waiting at the start, the first three passes
  // handle one each without idling (an idle pass costs the headless clock 1 ms), so the menu
  // comes exactly 3 ms sooner.
  fs::path queued = MakeRunDir("startup_menu_queued");
  ASSERT_EQ(RunReplay(queued, "at 0 down Up\nat 0 up Up\nat 0 char a\n" + Probes(0, 80, 1),
                      {"--until", "100"}),
            0)
      << ReadText(queued / "replay.log");
  auto queuedProbes = LoadProbes(queued, 0, 80, 1);
  uint32_t queuedMenuAt = FirstInMode(queuedProbes, 2);
  ASSERT_GT(queuedMenuAt, 0u);
  EXPECT_EQ(queuedMenuAt + 3, menuAt);
  EXPECT_EQ(queuedProbes[queuedMenuAt]["Frames"], 0);

  // A second later the menu has been drawn over the title by its frames.
  json menu = ReadJson(dir / "menu.json");
  EXPECT_EQ(menu["GameMode"], 2);
  EXPECT_EQ(menu["CurrentMenu"], 0);
  EXPECT_GE(menu["Frames"].get<int>(), 25);
  EXPECT_TRUE(menu["MessageBoxes"].empty()) << menu["MessageBoxes"].dump();
  Image drawn;
  ASSERT_TRUE(ReadPng(dir / "menu.png", drawn));
  int64_t changed = DifferentPixels(drawn, title);
  EXPECT_GT(changed, 1000) << "no menu text over the title";
  // The text lies in the band of the menu's rows (y 144 .. 336); outside it the title shows.
  for (int y : {0, 100, 400, 479}) {
    for (int x = 0; x < 640; x += 7) EXPECT_EQ(drawn.At(x, y), title.At(x, y)) << x << "," << y;
  }

  // The close request ends the program at once.
  json end = ReadJson(dir / "end.json");
  EXPECT_TRUE(end["Ended"].get<bool>());
  EXPECT_FALSE(end["StoppedByTime"].get<bool>());
  EXPECT_EQ(end["ExitCode"], 0);
  EXPECT_LT(end["Time"].get<int>(), 1300);
  EXPECT_TRUE(end["MessageBoxes"].empty()) << end["MessageBoxes"].dump();
}

TEST(Scenario, ExitMenuFadesOutAndEndsTheProgram) {
  fs::path dir = MakeRunDir("exit_menu");
  ASSERT_EQ(RunReplay(dir, ScriptText("exit_menu.replay"), {}), 0) << ReadText(dir / "replay.log");
  json exitMenu = ReadJson(dir / "exit-menu.json");
  EXPECT_EQ(exitMenu["GameMode"], 2);
  EXPECT_EQ(exitMenu["CurrentMenu"], 1);
  EXPECT_EQ(exitMenu["MenuSelection"], 0);
  // "I wanna stay!" leads back to the main menu on "Start Game", and Up wraps to "Exit Game".
  json back = ReadJson(dir / "back.json");
  EXPECT_EQ(back["CurrentMenu"], 0);
  EXPECT_EQ(back["MenuSelection"], 0);
  json wrapped = ReadJson(dir / "wrapped.json");
  EXPECT_EQ(wrapped["MenuSelection"], 3);
  json confirm = ReadJson(dir / "confirm.json");
  EXPECT_EQ(confirm["CurrentMenu"], 1);

  json end = ReadJson(dir / "end.json");
  EXPECT_TRUE(end["Ended"].get<bool>());
  EXPECT_FALSE(end["StoppedByTime"].get<bool>());
  EXPECT_EQ(end["ExitCode"], 0);
  EXPECT_TRUE(end["MessageBoxes"].empty()) << end["MessageBoxes"].dump();
  // The fade ran to black before the window closed: 86 refreshes after the Return.
  EXPECT_EQ(PaletteSum(end), 0);
  EXPECT_GE(end["Time"].get<int>(), 1200 + 1400);
  EXPECT_LT(end["Time"].get<int>(), 1200 + 1700);
}

TEST(Scenario, LostSurfacesComeBackWithoutAWord) {
  fs::path dir = MakeRunDir("surface_loss");
  ASSERT_EQ(RunReplay(dir, ScriptText("surface_loss.replay"), {"--until", "5400"}), 0)
      << ReadText(dir / "replay.log");
  // Over the menu: the title is back in slot 0 and the menu is drawn over it again.
  Image title, menu;
  ASSERT_TRUE(ReadBmp8(dir / "data" / "data4.ruk", title));
  ASSERT_TRUE(ReadPng(dir / "menu.png", menu));
  for (int y : {0, 100, 400, 479}) {
    for (int x = 0; x < 640; x += 7) EXPECT_EQ(menu.At(x, y), title.At(x, y)) << x << "," << y;
  }
  EXPECT_GT(DifferentPixels(menu, title), 1000);
  // In play: the frames run on at their pace, and the page shows the game again.
  json before = ReadJson(dir / "before.json");
  json after = ReadJson(dir / "after.json");
  ASSERT_EQ(before["GameMode"], 1);
  EXPECT_EQ(after["GameMode"], 1);
  int frames =
      after["GameState"]["FrameCount"].get<int>() - before["GameState"]["FrameCount"].get<int>();
  EXPECT_GE(frames, 8);
  EXPECT_LE(frames, 10);
  EXPECT_TRUE(after["MessageBoxes"].empty()) << after["MessageBoxes"].dump();
  Image play;
  ASSERT_TRUE(ReadPng(dir / "play.png", play));
  EXPECT_FALSE(AllBlack(play));
}

TEST(Scenario, MissingPictureEndsStartUpWithOneBox) {
  fs::path dir = MakeRunDir("missing_picture", {"data8.ruk"});
  ASSERT_EQ(RunReplay(dir, ScriptText("missing_picture.replay"), {}), 0)
      << ReadText(dir / "replay.log");
  json end = ReadJson(dir / "end.json");
  EXPECT_TRUE(end["Ended"].get<bool>());
  EXPECT_FALSE(end["StoppedByTime"].get<bool>());
  EXPECT_EQ(end["Frames"], 0);
  EXPECT_EQ(end["GameMode"], 0);
  ASSERT_EQ(end["MessageBoxes"].size(), 1u) << end["MessageBoxes"].dump();
  EXPECT_EQ(end["MessageBoxes"][0]["Text"], "File missing. Please re-install all files.");
  EXPECT_EQ(end["MessageBoxes"][0]["Caption"], "Vortane");
  // The program gave up long before the script's last line.
  EXPECT_LT(end["Time"].get<int>(), 1000);
}

}  // namespace

namespace {

std::vector<json> SoundsBetween(const json& state, uint32_t from, uint32_t to) {
  std::vector<json> out;
  for (const json& s : state["Sounds"]) {
    uint32_t t = s["Time"];
    if (t >= from && t < to) out.push_back(s);
  }
  return out;
}

// The layout of a freshly built level 1 or 3: scenery in slots 0..19, the ship in 20, the cities
// in 21..28; level 2 has no scenery, the ship in 0 and the cities in 1..8.
void ExpectFreshLevel(const json& s, int level) {
  SCOPED_TRACE("level " + std::to_string(level));
  EXPECT_EQ(s["GameState"]["Level"], level);
  const json& objects = s["ObjectTable"];
  int scenery = level == 2 ? 0 : 20;
  ASSERT_GE(objects.size(), static_cast<size_t>(scenery + 9));
  for (int i = 0; i < scenery; ++i) {
    const json& o = objects[i];
    EXPECT_EQ(o["Slot"], i);
    EXPECT_EQ(o["Update"], "UpdateAnimation");
    EXPECT_EQ(o["Kind"], 10);
    EXPECT_EQ(o["Frame"], level == 1 ? 37 : 36);
    EXPECT_EQ(o["X"], 320 * i + (level == 1 ? 100 : 146));
    EXPECT_EQ(o["Y"], 240);
    EXPECT_EQ(o["Layer"], 0);
    EXPECT_EQ(o["Var4"], -1);
  }
  const json& ship = objects[scenery];
  EXPECT_EQ(ship["Slot"], scenery);
  EXPECT_EQ(ship["Update"], "UpdatePlayer");
  EXPECT_EQ(ship["Kind"], 1);
  EXPECT_EQ(s["GameState"]["PlayerSlot"], scenery);
  for (int i = 0; i < 8; ++i) {
    const json& city = objects[scenery + 1 + i];
    EXPECT_EQ(city["Slot"], scenery + 1 + i);
    EXPECT_EQ(city["Update"], "UpdateCity");
    EXPECT_EQ(city["Kind"], 2);
    EXPECT_EQ(city["X"], 800 * i);
    EXPECT_EQ(city["Y"], 520);
  }
}

TEST(Scenario, StartGameFadesZoomsGetReadyAndStartsLevelOne) {
  fs::path dir = MakeRunDir("start_game");
  ASSERT_EQ(
      RunReplay(dir, ScriptText("start_game.replay") + Probes(400, 7000, 50), {"--until", "7100"}),
      0)
      << ReadText(dir / "replay.log");
  auto probes = LoadProbes(dir, 400, 7000, 50);
  uint32_t play = FirstInMode(probes, 1);
  ASSERT_GT(play, 500u) << "the game never started";

  // The fade: from the Return on, each probe shows every channel of the title's palette some
  // whole number of steps of 3 darker (clamped at 0) than the probe before, for 86 refreshes;
  // then the palette comes back as it was, for "Get Ready!".
  const json& titlePalette = probes[400]["Palette"];
  ASSERT_GT(PaletteSum(probes[400]), 0);
  const json* prev = &titlePalette;
  uint32_t fadeFrom = 0, restoredAt = 0;
  for (const auto& [t, s] : probes) {
    if (t <= 500 || t >= play) continue;
    const json& pal = s["Palette"];
    if (fadeFrom && pal == titlePalette) {
      restoredAt = t;
      break;
    }
    if (pal == *prev) continue;
    if (!fadeFrom) fadeFrom = t;
    // The steps taken since the last probe, from the brightest channel still lit.
    int steps = -1;
    for (size_t i = 0; i < 256 && steps < 0; ++i) {
      for (int c = 0; c < 3; ++c) {
        int was = (*prev)[i][c], now = pal[i][c];
        if (now > 0) {
          steps = (was - now) / 3;
          break;
        }
      }
    }
    ASSERT_GT(steps, 0) << "at " << t;
    for (size_t i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) {
        int was = (*prev)[i][c];
        ASSERT_EQ(pal[i][c].get<int>(), std::max(was - 3 * steps, 0))
            << "entry " << i << " at " << t;
      }
    }
    prev = &pal;
  }
  ASSERT_GT(fadeFrom, 0u) << "no fade";
  ASSERT_GT(restoredAt, 0u) << "the palette never came back";
  // 86 palette writes, one per 60 Hz refresh: about 1.43 s.
  EXPECT_GE(restoredAt - fadeFrom, 1350u);
  EXPECT_LE(restoredAt - fadeFrom, 1550u);

  json state = ReadJson(dir / "play.json");
  EXPECT_EQ(state["GameMode"], 1);
  EXPECT_EQ(state["GameState"]["Lives"], 3);
  EXPECT_EQ(state["GameState"]["Score"], 0);
  EXPECT_EQ(state["GameState"]["Dying"], 0);
  ExpectFreshLevel(state, 1);
  EXPECT_TRUE(state["MessageBoxes"].empty()) << state["MessageBoxes"].dump();

  // One click per letter of "Get Ready!" (ten, the space too), then the music ring looping.
  auto sounds = SoundsBetween(state, 500, play);
  ASSERT_GE(sounds.size(), 11u) << state["Sounds"].dump();
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(sounds[i]["SoundId"], 1) << i;
    EXPECT_EQ(sounds[i]["Mode"], 2) << i;
  }
  EXPECT_EQ(sounds[10]["SoundId"], 0);
  EXPECT_EQ(sounds[10]["Mode"], 4);
  // The whole start is one frame: the letters all come before the next frame runs.
  EXPECT_EQ(sounds[0]["Frame"], sounds[10]["Frame"]);
  EXPECT_EQ(state["Music"]["MusicPlaying"], 1);
  EXPECT_EQ(state["Music"]["MusicList"], 0);
  EXPECT_EQ(state["Music"]["Track"], "data1.ruk");

  // "Get Ready!" stays on a black screen while it zooms; then the game is drawn.
  Image zoom, game;
  ASSERT_TRUE(ReadPng(dir / "get-ready.png", zoom));
  ASSERT_TRUE(ReadPng(dir / "play.png", game));
  EXPECT_FALSE(AllBlack(zoom));
  EXPECT_FALSE(AllBlack(game));
}

TEST(Scenario, FirstWaveComesAtFrameHundred) {
  fs::path dir = MakeRunDir("wave_100");
  ASSERT_EQ(RunReplay(dir, ScriptText("wave_100.replay") + Probes(3000, 12000, 100),
                      {"--until", "12100"}),
            0)
      << ReadText(dir / "replay.log");
  auto probes = LoadProbes(dir, 3000, 12000, 100);
  bool sawBefore = false, sawAfter = false, sawBanner = false;
  for (const auto& [t, s] : probes) {
    if (s["GameMode"] != 1) continue;
    SCOPED_TRACE(t);
    int frame = s["GameState"]["FrameCount"];
    ASSERT_LT(frame, 300) << "probes run past the second wave";
    if (frame >= 10 && frame < 159) {
      EXPECT_TRUE(HasMessage(s, "DEMO VERSION... DO NOT DISTRIBUTE")) << frame;
      sawBanner = true;
    }
    if (frame < 100) {
      sawBefore = true;
      EXPECT_EQ(s["GameState"]["EnemyCount"], 0);
      for (const json& o : s["ObjectTable"]) EXPECT_LT(o["Kind"].get<int>(), 100) << frame;
      EXPECT_FALSE(HasMessage(s, "Incoming Enemy Fighters!"));
      continue;
    }
    sawAfter = true;
    EXPECT_EQ(s["GameState"]["EnemyCount"], 5);
    auto fighters = ObjectsOfKind(s, 100);
    auto drones = ObjectsOfKind(s, 101);
    EXPECT_EQ(fighters.size(), 3u);
    EXPECT_EQ(drones.size(), 2u);
    for (const json& f : fighters) {
      EXPECT_EQ(f["Update"], "UpdateFighter");
      EXPECT_EQ(f["Var3"], 1);  // agility of the ordinary wave
      EXPECT_GE(f["Var2"].get<int>(), 160);
      EXPECT_LT(f["Var2"].get<int>(), 480);
      EXPECT_EQ(f["Points"], 999);
    }
    for (const json& d : drones) EXPECT_EQ(d["Update"], "UpdateDrone");
    // Posted in frame 100, it has lost one frame per frame drawn since.
    int lines = 0;
    for (const json& line : s["MessageLines"]) {
      if (line["Active"] == 1 && line["Text"] == "Incoming Enemy Fighters!") {
        ++lines;
        EXPECT_EQ(line["FramesLeft"], 249 - frame);
      }
    }
    EXPECT_EQ(lines, frame < 249 ? 1 : 0);
    // One alert, made in the ship's update of frame 100.
    int alerts = 0;
    for (const json& snd : s["Sounds"]) alerts += snd["SoundId"] == 8;
    EXPECT_EQ(alerts, 1);
  }
  EXPECT_TRUE(sawBefore);
  EXPECT_TRUE(sawAfter);
  EXPECT_TRUE(sawBanner);
}

}  // namespace

namespace {

TEST(Scenario, ShootingAFighterScores999) {
  fs::path dir = MakeRunDir("shoot_fighter");
  const uint32_t from = 6000, to = 40000, step = 62;
  ASSERT_EQ(RunReplay(dir, ScriptText("shoot_fighter.replay") + Probes(from, to, step),
                      {"--until", std::to_string(to + 100)}),
            0)
      << ReadText(dir / "replay.log");
  auto probes = LoadProbes(dir, from, to, step);
  // The first two probes between which a fighter went down: one fewer, the schedule running on
  // (a restart after a lost life clears the table too).
  const json* before = nullptr;
  const json* after = nullptr;
  const json* prev = nullptr;
  for (const auto& [t, s] : probes) {
    if (prev && s["GameMode"] == 1 && (*prev)["GameMode"] == 1 &&
        s["GameState"]["FrameCount"] > (*prev)["GameState"]["FrameCount"] &&
        CountKind(s, 100) < CountKind(*prev, 100)) {
      before = prev;
      after = &s;
      break;
    }
    prev = &s;
  }
  ASSERT_NE(after, nullptr) << "no fighter shot down by " << to << " ms";
  SCOPED_TRACE("shot down between " + std::to_string((*before)["Time"].get<int>()) + " and " +
               std::to_string((*after)["Time"].get<int>()) + " ms");
  EXPECT_EQ((*after)["GameState"]["Score"].get<int>() - (*before)["GameState"]["Score"].get<int>(),
            999);
  EXPECT_EQ((*before)["GameState"]["Dying"], 0);
  EXPECT_EQ(CountKind(*after, 100), CountKind(*before, 100) - 1);
  EXPECT_EQ((*after)["GameState"]["EnemyCount"],
            (*before)["GameState"]["EnemyCount"].get<int>() - 1);
  // Its small fireball (frames 6..13, one loop) and three debris pieces are in the table.
  int fireballs = 0;
  for (const json& o : ObjectsOfKind(*after, 10)) {
    fireballs += o["Var2"] == 6 && o["Var3"] == 13 && o["Var4"] == 1 && o["Layer"] == 4;
  }
  EXPECT_EQ(fireballs, 1);
  EXPECT_GE(CountKind(*after, 11) - CountKind(*before, 11), 3);
  // The explosion was heard (it happened on the view, where the shot was).
  auto sounds = SoundsBetween(*after, (*before)["Time"], (*after)["Time"].get<uint32_t>() + 1);
  bool explosion = false;
  for (const json& snd : sounds) explosion |= snd["SoundId"] == 2 && snd["Mode"] == 2;
  EXPECT_TRUE(explosion) << (*after)["Sounds"].dump();
  // The fire key held down fires every fifth frame, one sound 1 each.
  int shots = 0;
  for (const json& snd : SoundsBetween(*after, 7000, 8000)) shots += snd["SoundId"] == 1;
  EXPECT_GE(shots, 5);
  EXPECT_LE(shots, 7);
}

TEST(Scenario, InGameMenuFreezesAndResumesTheGame) {
  fs::path dir = MakeRunDir("ingame_menu");
  ASSERT_EQ(RunReplay(dir, ScriptText("ingame_menu.replay"), {"--until", "9100"}), 0)
      << ReadText(dir / "replay.log");
  json play = ReadJson(dir / "play.json");
  json menu1 = ReadJson(dir / "menu1.json");
  json menu2 = ReadJson(dir / "menu2.json");
  json selected = ReadJson(dir / "selected.json");
  json resumed = ReadJson(dir / "resumed.json");
  json menu3 = ReadJson(dir / "menu3.json");
  json resumed2 = ReadJson(dir / "resumed2.json");
  ASSERT_EQ(play["GameMode"], 1);

  EXPECT_EQ(menu1["GameMode"], 2);
  EXPECT_EQ(menu1["CurrentMenu"], 2);
  EXPECT_EQ(menu1["MenuSelection"], 0);
  // A second in the menu changes nothing in the game, though frames run.
  EXPECT_GT(menu2["Frames"].get<int>(), menu1["Frames"].get<int>() + 25);
  EXPECT_EQ(menu2["ObjectTable"], menu1["ObjectTable"]);
  EXPECT_EQ(menu2["GameState"], menu1["GameState"]);
  EXPECT_EQ(selected["MenuSelection"], 1);

  // "No way, man!": play goes on from the frozen state.
  EXPECT_EQ(resumed["GameMode"], 1);
  int frozen = menu2["GameState"]["FrameCount"];
  int after = resumed["GameState"]["FrameCount"];
  EXPECT_GT(after, frozen);
  EXPECT_LE(after, frozen + 4);
  EXPECT_EQ(resumed["GameState"]["Lives"], 3);

  // Opened again, the menu starts on its first item; Escape resumes as well.
  EXPECT_EQ(menu3["GameMode"], 2);
  EXPECT_EQ(menu3["CurrentMenu"], 2);
  EXPECT_EQ(menu3["MenuSelection"], 0);
  EXPECT_EQ(resumed2["GameMode"], 1);
  EXPECT_GT(resumed2["GameState"]["FrameCount"].get<int>(),
            menu3["GameState"]["FrameCount"].get<int>());

  // Without the focus the loop only waits: no frame, nothing changes; with it back, play goes on.
  json inactive1 = ReadJson(dir / "inactive1.json");
  json inactive2 = ReadJson(dir / "inactive2.json");
  json active = ReadJson(dir / "active.json");
  EXPECT_EQ(inactive1["AppActive"], 0);
  EXPECT_EQ(inactive2["Frames"], inactive1["Frames"]);
  EXPECT_EQ(inactive2["GameState"], inactive1["GameState"]);
  EXPECT_EQ(inactive2["ObjectTable"], inactive1["ObjectTable"]);
  EXPECT_EQ(active["AppActive"], 1);
  EXPECT_EQ(active["GameMode"], 1);
  EXPECT_GT(active["GameState"]["FrameCount"].get<int>(),
            inactive2["GameState"]["FrameCount"].get<int>());

  // The menu is drawn over the frozen picture of the game: above and below the menu's rows it
  // is the game's last page.
  Image game, menu;
  ASSERT_TRUE(ReadPng(dir / "play.png", game));
  ASSERT_TRUE(ReadPng(dir / "menu.png", menu));
  EXPECT_GT(DifferentPixels(game, menu), 1000);
  int same = 0, total = 0;
  for (int y : {20, 100, 400, 470}) {
    for (int x = 0; x < 640; ++x, ++total) same += game.At(x, y) == menu.At(x, y);
  }
  EXPECT_GT(same, total * 95 / 100);
}

TEST(Scenario, LevelKeysRebuildTheWorld) {
  fs::path dir = MakeRunDir("level_switch");
  ASSERT_EQ(RunReplay(dir, ScriptText("level_switch.replay"),
                      {"--until", "7000", "--shots-every", "50", "shots"}),
            0)
      << ReadText(dir / "replay.log");
  json before = ReadJson(dir / "before.json");
  EXPECT_EQ(before["GameState"]["Level"], 0);
  EXPECT_TRUE(before["ObjectTable"].empty());
  EXPECT_EQ(before["GameMode"], 2);

  json l1 = ReadJson(dir / "level1.json");
  json l2 = ReadJson(dir / "level2.json");
  json l2again = ReadJson(dir / "level2-again.json");
  json l3 = ReadJson(dir / "level3.json");
  json menuL1 = ReadJson(dir / "menu-level1.json");
  ASSERT_EQ(l1["GameMode"], 1);
  EXPECT_EQ(l1["GameState"]["Level"], 1);

  ExpectFreshLevel(l2, 2);
  EXPECT_EQ(l2["GameMode"], 1);
  EXPECT_EQ(l2["GameState"]["Lives"], l1["GameState"]["Lives"]);
  EXPECT_EQ(l2["GameState"]["Score"], l1["GameState"]["Score"]);
  EXPECT_LT(l2["GameState"]["FrameCount"].get<int>(), 12);  // the schedule starts again

  // F2 while level 2 is played does nothing: the schedule runs on.
  EXPECT_EQ(l2again["GameState"]["Level"], 2);
  EXPECT_GT(l2again["GameState"]["FrameCount"].get<int>(),
            l2["GameState"]["FrameCount"].get<int>() + 8);

  ExpectFreshLevel(l3, 3);
  // From the in-game menu F1 builds level 1 and leaves the menu open.
  EXPECT_EQ(menuL1["GameMode"], 2);
  ExpectFreshLevel(menuL1, 1);

  // A screenshot after every 50th frame, named by the frame, and no others.
  int64_t frames = menuL1["Frames"];
  std::set<std::string> shots;
  for (const auto& e : fs::directory_iterator(dir / "shots")) shots.insert(e.path().filename());
  std::set<std::string> want;
  char name[32];
  for (int64_t f = 50; f <= frames; f += 50) {
    std::snprintf(name, sizeof name, "frame-%07lld.png", static_cast<long long>(f));
    want.insert(name);
  }
  EXPECT_EQ(shots, want);
  Image first;
  EXPECT_TRUE(ReadPng(dir / "shots" / "frame-0000050.png", first));
  EXPECT_EQ(first.Width, 640);

  // Each level start restarts the music: level 1, 2, 3, 1.
  int starts = 0;
  for (const json& snd : menuL1["Sounds"]) starts += snd["SoundId"] == 0 && snd["Mode"] == 4;
  EXPECT_EQ(starts, 4);
}

}  // namespace

namespace {

struct HighScoreRecord {
  int32_t Score;
  int32_t Level;
  std::string Name;
};

std::vector<HighScoreRecord> ReadHighScoreFile(const fs::path& file) {
  std::vector<uint8_t> b = ReadBytes(file);
  std::vector<HighScoreRecord> out;
  for (size_t at = 0; at + 38 <= b.size(); at += 38) {
    auto word = [&](size_t o) {
      return static_cast<int32_t>(uint32_t{b[o]} | (uint32_t{b[o + 1]} << 8) |
                                  (uint32_t{b[o + 2]} << 16) | (uint32_t{b[o + 3]} << 24));
    };
    const char* name = reinterpret_cast<const char*>(b.data() + at + 8);
    out.push_back({word(at), word(at + 4), std::string(name, strnlen(name, 30))});
  }
  return out;
}

TEST(Scenario, LosingAllLivesLeadsToNameEntryAndTheSavedTable) {
  const uint32_t from = 5000, to = 900000, step = 1000;
  std::string script = ScriptText("game_over.replay");
  // First the game alone, to find where the name entry comes up.
  fs::path probeDir = MakeRunDir("game_over_probe");
  ASSERT_EQ(RunReplay(probeDir, script + Probes(from, to, step), {"--until", std::to_string(to)}),
            0)
      << ReadText(probeDir / "replay.log");
  uint32_t entryAt = 0;
  json entry;
  int lastLives = 3;
  for (uint32_t t = from; t <= to; t += step) {
    json s = ReadJson(probeDir / ("p-" + std::to_string(t) + ".json"));
    // Lives only ever go down, one at a time, each time through a restart of level 1.
    int lives = s["GameState"]["Lives"];
    EXPECT_LE(lives, lastLives);
    EXPECT_GE(lives, lastLives - 1);
    lastLives = lives;
    if (s["GameMode"] == 3) {
      entryAt = t;
      entry = s;
      break;
    }
  }
  ASSERT_GT(entryAt, 0u) << "no name entry within " << to << " ms";
  fs::remove_all(probeDir);
  int score = entry["GameState"]["Score"];
  EXPECT_EQ(entry["GameState"]["Lives"], 0);
  EXPECT_EQ(entry["GameState"]["Level"], 1);
  ASSERT_GE(score, 1000) << "the score does not earn a place";

  // The same game again (the same start, so the same play), with a name typed once the entry is
  // up: three letters, one typed too many at the end being Backspace'd away, then Return.
  fs::path dir = MakeRunDir("game_over");
  auto at = [&](uint32_t dt) { return "at " + std::to_string(entryAt + dt) + " "; };
  script += at(100) + "char A\n" + at(200) + "char c\n" + at(300) + "char E\n" + at(400) +
            "char x\n" + at(500) + "press Back\n" + at(700) + "shot name.png\n" + at(700) +
            "state name.json\n" + at(800) + "press Return\n" + at(1500) + "state table.json\n" +
            at(1500) + "shot table.png\n";
  ASSERT_EQ(RunReplay(dir, script, {"--until", std::to_string(entryAt + 2000)}), 0)
      << ReadText(dir / "replay.log");
  json name = ReadJson(dir / "name.json");
  ASSERT_EQ(name["GameMode"], 3);
  json table = ReadJson(dir / "table.json");
  EXPECT_EQ(table["GameMode"], 0);
  EXPECT_TRUE(table["MessageBoxes"].empty()) << table["MessageBoxes"].dump();

  // No file before: the built-in table, with the new score in its place.
  std::vector<HighScoreRecord> want;
  want.reserve(10);
  const char* names[] = {"SuperHero", "Hero",   "Top Ace",  "Master", "Ace",
                         "Average",   "Novice", "Weakling", "Worm",   "Sponge"};
  for (int i = 0; i < 10; ++i) want.push_back({(10 - i) * 1000, 10 - i, names[i]});
  size_t place = 0;
  while (place < 10 && want[place].Score > score) ++place;
  ASSERT_LT(place, 10u);
  want.insert(want.begin() + static_cast<long>(place), {score, 1, "AcE"});
  want.resize(10);

  fs::path file = dir / "data" / "high.scr";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 380u);
  auto saved = ReadHighScoreFile(file);
  ASSERT_EQ(saved.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(saved[i].Score, want[i].Score);
    EXPECT_EQ(saved[i].Level, want[i].Level);
    EXPECT_EQ(saved[i].Name, want[i].Name);
    // The table shown is the one saved.
    EXPECT_EQ(table["HighScores"][i]["Score"], want[i].Score);
    EXPECT_EQ(table["HighScores"][i]["Name"], want[i].Name);
  }
  // Nothing but the table was written into the data folder.
  for (const auto& e : fs::directory_iterator(dir / "data")) {
    if (!e.is_symlink()) {
      EXPECT_EQ(e.path().filename(), "high.scr");
    }
  }
}

// A damaged table whose names hold bytes that are no UTF-8: the dump still is valid JSON, each
// byte the character of its Latin-1 code, and the tool ends normally.
TEST(Scenario, DamagedHighScoreNamesComeOutAsLatin1) {
  fs::path dir = MakeRunDir("damaged_high_scores");
  std::vector<uint8_t> file(380, 0);
  const std::string odd = "\xE9t\xE9\xFF\x80\x01\"\\";
  std::copy(odd.begin(), odd.end(), file.begin() + 8);
  std::fill(file.begin() + 38 + 8, file.begin() + 76, 0xC3);  // 30 bytes, no zero
  {
    std::ofstream out(dir / "data" / "high.scr", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  // Main menu, "High Scores".
  const std::string script = "at 300 press Down\nat 400 press Return\nat 1000 state table.json\n";
  ASSERT_EQ(RunReplay(dir, script, {"--until", "1200"}), 0) << ReadText(dir / "replay.log");
  json table = ReadJson(dir / "table.json");
  ASSERT_EQ(table["GameMode"], 0);
  EXPECT_EQ(table["HighScores"][0]["Name"], "\u00e9t\u00e9\u00ff\u0080\u0001\"\\");
  std::string cut;
  for (int i = 0; i < 29; ++i) cut += "\u00c3";
  EXPECT_EQ(table["HighScores"][1]["Name"], cut);
}

// The music as the play list streams it: each track from its first sound byte to the end of its
// file, chunk by chunk; where a track ends more than 100 bytes into a chunk, its last 100 bytes
// give way to the next track from its 101st byte on. starts gets where each entry begins.
std::vector<uint8_t> ExpectedMusic(const std::vector<std::vector<uint8_t>>& tracks,
                                   const std::vector<int>& list, size_t chunks,
                                   std::vector<size_t>& starts) {
  const size_t chunk = 20000;
  std::vector<uint8_t> out;
  size_t entry = 0, pos = 0;
  starts = {0};
  for (size_t k = 0; k < chunks; ++k) {
    const std::vector<uint8_t>* t = &tracks[static_cast<size_t>(list[entry])];
    size_t n = std::min(chunk, t->size() - pos);
    std::vector<uint8_t> c(t->begin() + static_cast<long>(pos),
                           t->begin() + static_cast<long>(pos + n));
    pos += n;
    if (n < chunk) {
      entry = (entry + 1) % list.size();
      t = &tracks[static_cast<size_t>(list[entry])];
      size_t skip = n < 100 ? 0 : 100;
      c.resize(n - skip);
      starts.push_back(out.size() + c.size());
      size_t need = chunk - c.size();
      c.insert(c.end(), t->begin() + static_cast<long>(skip),
               t->begin() + static_cast<long>(skip + need));
      pos = skip + need;
    }
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// The sound bytes of data1.ruk .. data3.ruk in the run's data folder.
std::vector<std::vector<uint8_t>> TrackSound(const fs::path& dir) {
  std::vector<std::vector<uint8_t>> tracks;
  for (const char* f : {"data1.ruk", "data2.ruk", "data3.ruk"}) {
    std::vector<uint8_t> file = ReadBytes(dir / "data" / f);
    int64_t data = WavDataOffset(file);
    EXPECT_GT(data, 0) << f;
    tracks.emplace_back(file.begin() + std::max<int64_t>(data, 0), file.end());
  }
  return tracks;
}

// Runs the music scenario until the given number of stream bytes has been heard and compares the
// captured output with the stream the play list makes of the tracks, byte for byte.
void RunMusic(const fs::path& dir, const std::vector<std::vector<uint8_t>>& tracks, size_t bytes,
              json& end) {
  const std::vector<int> list = {0, 0, 1, 1, 0, 0, 1, 1, 2};
  const uint32_t until = 6000 + static_cast<uint32_t>(bytes / 88200 * 1000) + 1000;
  std::string script = ScriptText("music_playlist.replay") + "at " + std::to_string(until - 10) +
                       " state end.json\n";
  ASSERT_EQ(RunReplay(dir, script, {"--until", std::to_string(until), "--audio", "music.wav"}), 0)
      << ReadText(dir / "replay.log");
  end = ReadJson(dir / "end.json");
  EXPECT_EQ(end["GameMode"], 2);
  EXPECT_EQ(end["Music"]["MusicPlaying"], 1);
  EXPECT_TRUE(end["MessageBoxes"].empty()) << end["MessageBoxes"].dump();
  // The ring started once, and nothing else sounded after it.
  uint32_t ringAt = 0;
  int starts = 0;
  for (const json& snd : end["Sounds"]) {
    if (snd["SoundId"] == 0) {
      ringAt = snd["Time"];
      ++starts;
    } else if (starts) {
      ADD_FAILURE() << "sound after the music started: " << snd.dump();
    }
  }
  ASSERT_EQ(starts, 1);

  Wav wav;
  ASSERT_TRUE(ReadWav(dir / "music.wav", wav));
  ASSERT_EQ(wav.Channels, 2);
  ASSERT_EQ(wav.Rate, 22050);
  std::vector<size_t> entryStarts;
  std::vector<uint8_t> expect = ExpectedMusic(tracks, list, bytes / 20000 + 1, entryStarts);
  std::vector<int16_t> music(expect.size() / 2);
  std::memcpy(music.data(), expect.data(), music.size() * 2);

  // Find where the ring starts in the output, near the time it was started.
  const size_t probe = 4410 * 2;  // a tenth of a second, interleaved
  int64_t around = static_cast<int64_t>(ringAt) * 22050 / 1000 * 2;
  int64_t start = -1;
  for (int64_t s = std::max<int64_t>(0, around - 4410 * 2); s <= around + 4410 * 2; s += 2) {
    if (static_cast<size_t>(s) + probe > wav.Samples.size()) break;
    if (std::equal(music.begin(), music.begin() + probe, wav.Samples.begin() + s)) {
      start = s;
      break;
    }
  }
  ASSERT_GE(start, 0) << "the first track's opening is not in the output near " << ringAt << " ms";
  ASSERT_GE(wav.Samples.size() - static_cast<size_t>(start), bytes / 2) << "the output is short";
  for (size_t i = 0; i < bytes / 2; ++i) {
    if (wav.Samples[static_cast<size_t>(start) + i] != music[i]) {
      size_t entry =
          std::upper_bound(entryStarts.begin(), entryStarts.end(), 2 * i) - entryStarts.begin() - 1;
      FAIL() << "the output leaves the play list's stream at byte " << 2 * i << ", "
             << 2 * i - entryStarts[entry] << " bytes into list entry " << entry % list.size()
             << " (data" << list[entry % list.size()] + 1 << ".ruk)";
    }
  }
}

TEST(Scenario, MusicFollowsThePlayListAcrossTrackChanges) {
  fs::path dir = MakeRunDir("music_playlist");
  auto tracks = TrackSound(dir);
  // Two plays of the first track, then five seconds of the second.
  json end;
  RunMusic(dir, tracks, 2 * tracks[0].size() + 5 * 88200, end);
  EXPECT_EQ(end["Music"]["MusicListPos"], 2);
  EXPECT_EQ(end["Music"]["Track"], "data2.ruk");
}

// Shortened copies of the tracks, whose ends fall inside chunks: the splice drops 100 bytes on
// each side where a track ends 100 bytes or more into a chunk, none where it ends sooner; and the
// whole list plays through "data3.ruk" and starts again.
TEST(Scenario, MusicSplicesTracksEndingInsideChunksAndWrapsTheList) {
  fs::path dir = MakeRunDir("music_splice");
  auto full = TrackSound(dir);
  // Sound lengths: the first ends 5,000 bytes into a chunk; the second, where it follows the
  // spliced first, ends 50 bytes into one.
  const size_t lengths[] = {205000, 90452, 60776};
  std::vector<std::vector<uint8_t>> tracks;
  for (int i = 0; i < 3; ++i) {
    fs::path file = dir / "data" / ("data" + std::to_string(i + 1) + ".ruk");
    std::vector<uint8_t> bytes = ReadBytes(file);
    int64_t data = WavDataOffset(bytes);
    ASSERT_GT(data, 0);
    bytes.resize(static_cast<size_t>(data) + lengths[i]);
    auto put = [&](size_t at, uint32_t v) {
      for (int b = 0; b < 4; ++b)
        bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
    };
    put(4, static_cast<uint32_t>(bytes.size() - 8));
    put(static_cast<size_t>(data) - 4, static_cast<uint32_t>(lengths[i]));
    fs::remove(file);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    tracks.emplace_back(bytes.begin() + data, bytes.end());
  }
  json end;
  RunMusic(dir, tracks, 4 * lengths[0] + 4 * lengths[1] + lengths[2] + 300000, end);
}

}  // namespace
