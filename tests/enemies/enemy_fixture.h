#pragma once
// Shared set-up for the enemy tests: a 6400 x 640 wrapping world, the camera at (0, 0), the
// ship on the view, sound off but every play request recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/hud.h"
#include "game/level.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/waves.h"
#include "sound/effects.h"
#include "video/background.h"
#include "video/sheet_layout.h"
#include "video/sprites.h"

inline std::vector<std::pair<int32_t, int32_t>>& PlayedSounds() {
  static std::vector<std::pair<int32_t, int32_t>> played;
  return played;
}

inline void RecordSound(int32_t id, int32_t mode) {
  PlayedSounds().emplace_back(id, mode);
}

inline void NoUpdate(int32_t) {}

class EnemyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetObjects();
    WorldTilesX = 200;
    WorldTilesY = 20;
    WrapX = 1;
    WrapY = 0;
    ScrollX = 0;
    ScrollY = 0;
    Dying = 0;
    DeathTimer = 0;
    EnemyCount = 0;
    JammerState = 0;
    CitiesUnderAttack = 0;
    MaxCitiesUnderAttack = 2;
    RandState = 1;
    SoundDisabled = 1;
    SoundTrace = RecordSound;
    PlayedSounds().clear();
    ClearMessages();
    std::memset(MessageTexts, 0, sizeof(MessageTexts));
    // Picture sizes from the game's own layout; only the sizes matter here.
    for (ImageRect& r : SpriteFrame) r = ImageRect{};
    for (const SheetRun& run : FrameRuns) {
      for (int32_t f = run.First; f <= run.Last; ++f) {
        SpriteFrame[f] = {nullptr, 0, 0, run.Width, run.Height};
      }
    }
    PlaceShip(300, 200);
  }

  void TearDown() override { SoundTrace = nullptr; }

  // Every slot back to zero. The game's own clear frees the slots only, and a slot taken again
  // keeps the Kind and fields of whatever held it before, possibly in an earlier test.
  static void ResetObjects() {
    for (GameObject& o : ObjectTable) o = GameObject{};
  }

  // A bare ship object; its own update does nothing here.
  void PlaceShip(int32_t x, int32_t y) {
    PlayerSlot = AllocObject(NoUpdate, x, y, 0, 0);
    GameObject& s = ObjectTable[PlayerSlot];
    s.Kind = KindPlayer;
    s.BoxLeft = 4;
    s.BoxTop = 4;
    s.BoxRight = 44;
    s.BoxBottom = 28;
    s.Dead = 0;
  }

  static void MoveShip(int32_t x, int32_t y) {
    ObjectTable[PlayerSlot].X = x;
    ObjectTable[PlayerSlot].Y = y;
  }

  // The slot the next spawn will take.
  static int32_t NextSlot() {
    for (int32_t i = 0; i < ObjectTableSize; ++i) {
      if (ObjectTable[i].InUse == 0) return i;
    }
    return ObjectTableSize - 1;
  }

  static std::vector<int32_t> SlotsOfKind(int32_t kind) {
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < ObjectTableSize; ++i) {
      if (ObjectTable[i].InUse == 1 && ObjectTable[i].Kind == kind) slots.push_back(i);
    }
    return slots;
  }

  static int32_t CountSound(int32_t id) {
    return static_cast<int32_t>(
        std::count(PlayedSounds().begin(), PlayedSounds().end(), std::make_pair(id, int32_t{2})));
  }

  static bool MessageShown(const char* text) {
    for (int32_t k = 0; k < MessageLineCount; ++k) {
      if (MessageLines[k].Active && std::string(MessageTexts[k]) == text) return true;
    }
    return false;
  }

  // A state of the generator whose next draw r has r mod m == want.
  static uint32_t StateGiving(int32_t m, int32_t want) {
    for (uint32_t s = 0;; ++s) {
      RandState = s;
      if (Rand() % m == want) return s;
    }
  }
};
