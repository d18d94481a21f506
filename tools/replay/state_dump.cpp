/*
 * Builds one JSON object from two sources: the run's record, passed in, and the game's globals,
 * read directly as they stand at the call. DumpState writes single values and walks the tables,
 * handing each object slot in use to ObjectJson and passing the game's texts through Latin1 or
 * Bounded. Keys keep the order in which they are added, so moving an assignment changes the text
 * of the dump. Nothing here writes to the game's state.
 */
#include "state_dump.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "frontend/highscores.h"
#include "frontend/menus.h"
#include "frontend/modes.h"
#include "game/destroy.h"
#include "game/enemies/city_attacker.h"
#include "game/enemies/drone.h"
#include "game/enemies/fighter.h"
#include "game/enemies/jammer.h"
#include "game/hud.h"
#include "game/level.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/waves.h"
#include "record/trace.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"
#include "sound/music.h"
#include "video/background.h"

namespace replay {
namespace {

using json = nlohmann::ordered_json;

// The game's texts are bytes, not UTF-8 (a damaged high.scr gives any byte in a name): each
// byte becomes the character of its Latin-1 code, so that every dump is valid JSON and ASCII
// stays as it is.
std::string Latin1(std::string_view bytes) {
  // Bytes from 0x80 up take two bytes of UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
  // 0xA9. By default the JSON library throws when it dumps a text that is not valid UTF-8.
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // char may be signed; a negative value would pass the test below as if it were ASCII.
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// A text of at most size bytes, cut at its first zero byte (the file may lack one).
std::string Bounded(const char* text, size_t size) {
  // strnlen stops at size, so a text that fills its field without a zero byte is kept whole.
  return Latin1(std::string_view(text, strnlen(text, size)));
}

json ObjectJson(int32_t slot) {
  // slot must lie in 0 to ObjectTableSize - 1, as it does in DumpState's loop.
  const GameObject& o = ObjectTable[slot];
  json j;
  j["Slot"] = slot;
  j["InUse"] = o.InUse;
  j["Kind"] = o.Kind;
  // Three outcomes: null for no function, the name when there is one, else the address, which can
  // differ from run to run.
  std::string name = UpdateFnName(o.Update);
  if (!o.Update) {
    j["Update"] = nullptr;
  } else if (!name.empty()) {
    j["Update"] = name;
  } else {
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", reinterpret_cast<void*>(o.Update));
    j["Update"] = addr;
  }
// The key is made from the member's name, so the two cannot drift apart; renaming a member renames
// its key in the dump.
#define WORD_OF(field) j[#field] = o.field
  WORD_OF(BaseFrame);
  WORD_OF(Frame);
  WORD_OF(Layer);
  WORD_OF(X);
  WORD_OF(Y);
  WORD_OF(FixedX);
  WORD_OF(FixedY);
  WORD_OF(Width);
  WORD_OF(Height);
  WORD_OF(BoxLeft);
  WORD_OF(BoxTop);
  WORD_OF(BoxRight);
  WORD_OF(BoxBottom);
  WORD_OF(Dead);
  WORD_OF(Points);
  WORD_OF(HitPoints);
  WORD_OF(Damage);
  WORD_OF(ExplosionStyle);
  WORD_OF(DebrisStyle);
  WORD_OF(Var0);
  WORD_OF(Var1);
  WORD_OF(Var2);
  WORD_OF(Var3);
  WORD_OF(Var4);
  WORD_OF(Var5);
  WORD_OF(Var6);
  WORD_OF(Var7);
#undef WORD_OF
  return j;
}

}  // namespace

// Forwards to the recording side, so a dump names a function just as rec::UpdateFnName does.
std::string UpdateFnName(void (*fn)(int32_t)) {
  return rec::UpdateFnName(fn);
}

json DumpState(const RunRecord& run) {
  json j;
  j["Time"] = run.Time;
  j["Frames"] = run.Frames;
  j["TickStart"] = run.TickStart;
  j["Ended"] = run.Ended;
  j["StoppedByTime"] = run.StoppedByTime;
  // null until the run has ended, so that the default 0 is not taken for an exit code. Both
  // branches are json because the conditional needs one type.
  j["ExitCode"] = run.Ended ? json(run.ExitCode) : json(nullptr);

  j["GameMode"] = GameMode;
  j["CurrentMenu"] = CurrentMenu;
  j["MenuSelection"] = MenuSelection;
  j["InputFlags"] = {
      {"KeyUp", InputFlags.KeyUp},         {"KeyDown", InputFlags.KeyDown},
      {"KeyLeft", InputFlags.KeyLeft},     {"KeyRight", InputFlags.KeyRight},
      {"KeyShift", InputFlags.KeyShift},   {"KeySpace", InputFlags.KeySpace},
      {"KeyReturn", InputFlags.KeyReturn}, {"KeyBack", InputFlags.KeyBack},
      {"KeyAlt", InputFlags.KeyAlt},
  };
  j["AppActive"] = AppActive;
  j["FrameLimit"] = FrameLimit;
  j["ShowFrameRate"] = ShowFrameRate;

  json boxes = json::array();
  for (const MessageBoxRecord& b : run.MessageBoxes) {
    // A brace list of name and value pairs becomes a JSON object; a list of plain numbers, as for
    // the palette below, becomes an array.
    boxes.push_back({{"Text", Latin1(b.Text)}, {"Caption", Latin1(b.Caption)}, {"Time", b.Time}});
  }
  j["MessageBoxes"] = boxes;
  json debug = json::array();
  for (const std::string& line : run.DebugOutput) debug.push_back(Latin1(line));
  j["DebugOutput"] = debug;
  json sounds = json::array();
  for (const SoundRecord& s : run.Sounds) {
    sounds.push_back(
        {{"SoundId", s.SoundId}, {"Mode", s.Mode}, {"Time", s.Time}, {"Frame", s.Frame}});
  }
  j["Sounds"] = sounds;

  // null tells a missing palette from one whose 256 entries are all black.
  if (run.HavePalette) {
    json palette = json::array();
    for (const Rgb& c : run.Palette) palette.push_back({c.R, c.G, c.B});
    j["Palette"] = palette;
  } else {
    j["Palette"] = nullptr;
  }

  j["GameState"] = {
      {"Score", Score},
      {"Lives", Lives},
      {"Level", Level},
      {"Dying", Dying},
      {"VelX", VelX},
      {"VelY", VelY},
      {"Facing", Facing},
      {"SlidePos", SlidePos},
      {"FrameCount", FrameCount},
      {"EnemyCount", EnemyCount},
      {"WaveThreshold", WaveThreshold},
      {"JammerState", JammerState},
      {"CitiesUnderAttack", CitiesUnderAttack},
      {"PlayerSlot", PlayerSlot},
      {"ScrollX", ScrollX},
      {"ScrollY", ScrollY},
      {"DeathTimer", DeathTimer},
      {"TurnLatch", TurnLatch},
      {"FireCooldown", FireCooldown},
  };

  json objects = json::array();
  for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
    // Free slots are left out, so an entry's position is not its slot: with slots 0 and 3 in use,
    // the second entry has Slot 3.
    if (ObjectTable[slot].InUse) objects.push_back(ObjectJson(slot));
  }
  j["ObjectTable"] = objects;

  json lines = json::array();
  for (int32_t k = 0; k < MessageLineCount; ++k) {
    const MessageLine& m = MessageLines[k];
    // Inactive lines are listed too, with Active telling them apart.
    lines.push_back({{"Line", k},
                     {"Active", m.Active},
                     {"FramesLeft", m.FramesLeft},
                     {"Length", m.Length},
                     {"Text", Bounded(MessageTexts[k], sizeof MessageTexts[k])}});
  }
  j["MessageLines"] = lines;

  json table = json::array();
  // Values, levels and names are parallel arrays: index i is one row of the table.
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    table.push_back({{"Score", HighScoreValues[i]},
                     {"Level", HighScoreLevels[i]},
                     {"Name", Bounded(HighScoreNames[i], HighScoreNameSize)}});
  }
  j["HighScores"] = table;

  const char* track = nullptr;
  // Both indices are checked before PlayList is read, and the entry before MusicFiles is. A
  // MusicList of -1, say, leaves track null, while the raw numbers still go into the dump.
  if (MusicList >= 0 && MusicList < PlayListCount && MusicListPos >= 0 &&
      MusicListPos < PlayListLength) {
    int32_t entry = PlayList[MusicList][MusicListPos];
    if (entry >= 0 && entry < MusicFileCount) track = MusicFiles[entry];
  }
  j["Music"] = {
      {"MusicList", MusicList},           {"MusicListPos", MusicListPos},
      {"MusicLastChunk", MusicLastChunk}, {"MusicPlaying", MusicPlaying},
      {"MusicSuspended", MusicSuspended}, {"Track", track ? json(Latin1(track)) : json(nullptr)},
  };
  return j;
}

}  // namespace replay
