/*
 * Builds one JSON snapshot of a run from two sources: the RunRecord passed in and the game's
 * globals, read as they stand at the call. DumpState assembles the sections in a fixed order,
 * which ordered_json keeps, so two dumps can be compared as text. Texts from the game and the run
 * go through Latin1 or Bounded first, and object slots through ObjectJson, which turns function
 * pointers into names. Nothing in the game's state is changed.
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
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // A byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29
      // = 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// A text of at most size bytes, cut at its first zero byte (the file may lack one).
std::string Bounded(const char* text, size_t size) {
  return Latin1(std::string_view(text, strnlen(text, size)));
}

// Gives null for no function, the name for a known one, and otherwise the address as text, which
// may differ from run to run.
json UpdateJson(UpdateFn fn) {
  if (!fn) return nullptr;
  std::string name = UpdateFnName(fn);
  if (!name.empty()) return name;
  char addr[32];
  std::snprintf(addr, sizeof addr, "%p", reinterpret_cast<void*>(fn));
  return addr;
}

// The field list is a macro that applies one of two macros to each field: plain values are stored
// as they are, function pointers go through UpdateJson. The key is the field's own name, so a
// field added to the list appears in the dump without a change here. slot must be a valid index of
// ObjectTable.
json ObjectJson(int32_t slot) {
  const GameObject& o = ObjectTable[slot];
  json j;
  j["Slot"] = slot;
#define DUMP_WORD(name) j[#name] = o.name;
#define DUMP_FUNCTION(name) j[#name] = UpdateJson(o.name);
  GAME_OBJECT_FIELDS(DUMP_WORD, DUMP_FUNCTION)
#undef DUMP_WORD
#undef DUMP_FUNCTION
  return j;
}

}  // namespace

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
  // Null until the program has ended, so that the default 0 is not mistaken for a real exit code.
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

  if (run.HavePalette) {
    json palette = json::array();
    // Three bare numbers make a JSON array, [R, G, B], whereas the lists of name and value pairs
    // elsewhere here make objects.
    for (const Rgb& c : run.Palette) palette.push_back({c.R, c.G, c.B});
    j["Palette"] = palette;
  } else {
    j["Palette"] = nullptr;
  }

  json state;
  // Each field carries a pointer to its variable, so the value is the one held at this moment.
  for (const rec::StateField& field : rec::GameStateFields()) state[field.Name] = *field.Value;
  j["GameState"] = state;

  json objects = json::array();
  // Free slots are left out, so a position in the array is not a slot number: with slots 0 and 5
  // in use, the second entry has Slot 5.
  for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
    if (ObjectTable[slot].InUse) objects.push_back(ObjectJson(slot));
  }
  j["ObjectTable"] = objects;

  json lines = json::array();
  // Unlike objects, inactive lines are listed too, told apart by Active.
  for (int32_t k = 0; k < MessageLineCount; ++k) {
    const MessageLine& m = MessageLines[k];
    lines.push_back({{"Line", k},
                     {"Active", m.Active},
                     {"FramesLeft", m.FramesLeft},
                     {"Length", m.Length},
                     {"Text", Bounded(MessageTexts[k], sizeof MessageTexts[k])}});
  }
  j["MessageLines"] = lines;

  json table = json::array();
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    table.push_back({{"Score", HighScoreValues[i]},
                     {"Level", HighScoreLevels[i]},
                     {"Name", Bounded(HighScoreNames[i], HighScoreNameSize)}});
  }
  j["HighScores"] = table;

  const char* track = nullptr;
  // Both indices are checked before PlayList is read, and the entry found there before MusicFiles
  // is. If a check fails, track stays null and the dump says null instead of reading outside the
  // tables.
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
