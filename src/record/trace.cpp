/*
 * Reduces the game's globals to one checksum and writes them as JSON lines. Both outputs walk the
 * same field table, so a word added there appears in each. The checksum also covers objects,
 * texts, scores and the random state in a fixed order, and two runs can be compared only if that
 * order is the same. Sound requests collect in the trace writer between frames and leave with the
 * next line.
 */
#include "record/trace.h"

#include <cstring>
#include <map>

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
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "shell/main_loop.h"
#include "shell/wndproc.h"
#include "video/background.h"

namespace rec {
namespace {

struct NamedFn {
  UpdateFn Fn;
  const char* Name;
};
// In the order of their index in the checksum: add at the end. Every object update function of
// the game must be here (tests/boundaries/update_names.cmake checks the headers against it).
#define NAMED(fn) \
  { fn, #fn }
const NamedFn kUpdateFns[] = {
    NAMED(UpdatePlayer),      NAMED(UpdateShot),         NAMED(UpdateCity),
    NAMED(UpdateAnimation),   NAMED(UpdateDebris),       NAMED(UpdateFighter),
    NAMED(UpdateSplinter),    NAMED(UpdateDrone),        NAMED(UpdateSplitter),
    NAMED(UpdateEnemyBullet), NAMED(UpdateCityAttacker), NAMED(UpdateBomb),
    NAMED(UpdateJammer),
};
#undef NAMED

// Running hash: h carries over from call to call, so the result depends on the order of the calls
// as well as on the bytes.
struct Fnv {
  uint32_t h = 2166136261u;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  }
  // Keeps the low 32 bits, so -1 hashes as 0xFFFFFFFF. The bytes go in by the machine's own order,
  // which makes the sum depend on endianness.
  void Word(int64_t v) {
    uint32_t w = static_cast<uint32_t>(v);
    Bytes(&w, sizeof w);
  }
};

// Reordering, adding or removing an entry changes every checksum, so checkpoints recorded before
// would no longer match. The names become JSON keys without escaping and must stay plain
// identifiers.
const StateField kGameState[] = {
    {"Score", &Score},
    {"Lives", &Lives},
    {"Level", &Level},
    {"Dying", &Dying},
    {"VelX", &VelX},
    {"VelY", &VelY},
    {"Facing", &Facing},
    {"SlidePos", &SlidePos},
    {"FrameCount", &FrameCount},
    {"EnemyCount", &EnemyCount},
    {"WaveThreshold", &WaveThreshold},
    {"JammerState", &JammerState},
    {"CitiesUnderAttack", &CitiesUnderAttack},
    {"PlayerSlot", &PlayerSlot},
    {"ScrollX", &ScrollX},
    {"ScrollY", &ScrollY},
    {"DeathTimer", &DeathTimer},
    {"TurnLatch", &TurnLatch},
    {"FireCooldown", &FireCooldown},
};

// Gives the checksum a number that does not depend on where the function was loaded. No function
// is -1 and one outside the table is -2, so the two cases hash differently.
int32_t UpdateFnIndex(UpdateFn fn) {
  if (fn == nullptr) return -1;
  for (size_t i = 0; i < std::size(kUpdateFns); ++i) {
    if (kUpdateFns[i].Fn == fn) return static_cast<int32_t>(i);
  }
  return -2;
}

}  // namespace

std::span<const StateField> GameStateFields() {
  return kGameState;
}

std::string UpdateFnName(UpdateFn fn) {
  int32_t i = UpdateFnIndex(fn);
  return i >= 0 ? kUpdateFns[i].Name : "";
}

uint32_t StateChecksum() {
  Fnv f;
  f.Word(GameMode);
  f.Word(CurrentMenu);
  f.Word(MenuSelection);
  f.Bytes(&InputFlags, sizeof InputFlags);
  f.Word(AppActive);
  f.Word(FrameLimit);
  f.Word(ShowFrameRate);
  for (const StateField& s : kGameState) f.Word(*s.Value);
  for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
    const GameObject& o = ObjectTable[slot];
    if (!o.InUse) continue;
    // The slot is part of the hash: the same object in another slot gives another sum, although
    // free slots are skipped.
    f.Word(slot);
    f.Word(UpdateFnIndex(o.Update));
    // Every word but the function pointer, in field order.
#define HASH_WORD(name) f.Word(o.name);
#define SKIP_FUNCTION(name)
    GAME_OBJECT_FIELDS(HASH_WORD, SKIP_FUNCTION)
#undef HASH_WORD
#undef SKIP_FUNCTION
  }
  for (int32_t k = 0; k < MessageLineCount; ++k) {
    f.Word(MessageLines[k].Active);
    f.Word(MessageLines[k].FramesLeft);
    f.Word(MessageLines[k].Length);
    // Stops at the terminator, so leftovers of an earlier, longer text do not count; the array
    // size bounds a text that fills it.
    f.Bytes(MessageTexts[k], strnlen(MessageTexts[k], sizeof MessageTexts[k]));
  }
  f.Word(TextEntry.Length);
  f.Bytes(TextEntry.Buffer, strnlen(TextEntry.Buffer, sizeof TextEntry.Buffer));
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    f.Word(HighScoreValues[i]);
    f.Word(HighScoreLevels[i]);
    f.Bytes(HighScoreNames[i], strnlen(HighScoreNames[i], HighScoreNameSize));
  }
  // Catches an extra or missing random draw even before it has changed anything else in the state.
  f.Word(RandState);
  return f.h;
}

std::string TraceWriter::Line(int64_t frame, uint32_t startMs) const {
  std::string s;
  s.reserve(512);
  auto num = [&s](int64_t v) { s += std::to_string(v); };
  s += "{\"Frame\":";
  num(frame);
  s += ",\"Time\":";
  num(startMs);
  s += ",\"GameMode\":";
  num(GameMode);
  s += ",\"CurrentMenu\":";
  num(CurrentMenu);
  s += ",\"MenuSelection\":";
  num(MenuSelection);
  s += ",\"GameState\":{";
  bool first = true;
  for (const StateField& f : kGameState) {
    if (!first) s += ',';
    first = false;
    s += '"';
    s += f.Name;
    s += "\":";
    num(*f.Value);
  }
  s += "},\"Objects\":{";
  // An ordered map, so the keys come out ascending whatever the slots hold. Objects of kinds 5, 2
  // and 2 give "2":2,"5":1.
  std::map<int32_t, int32_t> kinds;
  for (int32_t slot = 0; slot < ObjectTableSize; ++slot) {
    if (ObjectTable[slot].InUse) ++kinds[ObjectTable[slot].Kind];
  }
  first = true;
  for (const auto& [kind, count] : kinds) {
    if (!first) s += ',';
    first = false;
    s += '"';
    num(kind);
    s += "\":";
    num(count);
  }
  s += "},\"Sounds\":[";
  first = true;
  // In the order of the requests, repeats included: sound 3 in mode 0 and then 7 in mode 1 give
  // [3,0],[7,1].
  for (const auto& [id, mode] : sounds_) {
    if (!first) s += ',';
    first = false;
    s += '[';
    num(id);
    s += ',';
    num(mode);
    s += ']';
  }
  s += "]}";
  return s;
}

void TraceWriter::Frame(int64_t frame, uint32_t startMs) {
  std::string line = Line(frame, startMs);
  line += '\n';
  // A short write sets the flag for good, and later frames are still attempted. The sounds are
  // dropped either way, so they cannot reappear in the next frame's line.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
  sounds_.clear();
}

}  // namespace rec
