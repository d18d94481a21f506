#include "game/waves.h"

#include "game/enemies/city_attacker.h"
#include "game/enemies/drone.h"
#include "game/enemies/fighter.h"
#include "game/enemies/jammer.h"
#include "game/enemies/kinds.h"
#include "game/hud.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "sound/effects.h"
#include "video/background.h"

int32_t FrameCount = 0;
int32_t EnemyCount = 0;
int32_t WaveThreshold = 4;
int32_t JammerState = 0;

namespace {

constexpr const char* IncomingText = "Incoming Enemy Fighters!";

// Where a new enemy appears: high in the sky, 1280 to 5759 pixels ahead of the ship.
// The y divisor is negative with a 640-pixel world; the remainder keeps the dividend's sign.
struct SpawnPoint {
  int32_t x;
  int32_t y;
};

void Alert(int32_t kind) {
  SoundPlay(FindEnemyKind(kind)->AlertSound, PlayModeVoice);
}

SpawnPoint NextSpawnPoint(int32_t shipX, int32_t w, int32_t h) {
  SpawnPoint p;
  p.y = Rand() % (h - 1000);
  p.x = shipX + (Rand() % (w - 3 * 640)) + 2 * 640;
  return p;
}

void FighterWave(int32_t count, int32_t agility, int32_t shipX, int32_t w, int32_t h) {
  for (int32_t i = 0; i < count; i++) {
    SpawnPoint p = NextSpawnPoint(shipX, w, h);
    SpawnFighter(p.x, p.y, agility);
  }
  for (int32_t i = 0; i < 2; i++) {
    SpawnPoint p = NextSpawnPoint(shipX, w, h);
    SpawnDrone(p.x, p.y, 1);
  }
}

}  // namespace

void RunWaveSchedule() {
  const int32_t w = WorldTilesX * 32;
  const int32_t h = WorldTilesY * 32;
  const int32_t shipX = ObjectTable[PlayerSlot].X;

  FrameCount += 1;
  // The clock stops here; no attacker wave falls on 1000000, so they end (NOT-BUGS.md).
  if (FrameCount == 1000001) FrameCount = 1000000;

  if (FrameCount == 100) {
    ShowMessage(IncomingText);
    Alert(KindFighter);
    FighterWave(3, 1, shipX, w, h);
  }
  if (FrameCount == 300) {
    ShowMessage(IncomingText);
    Alert(KindFighter);
    FighterWave(3, 3, shipX, w, h);
  } else if (FrameCount % 1000 == 999) {
    ShowMessage(IncomingText);
    Alert(KindCityAttacker);
    for (int32_t i = 0; i < 3; i++) {
      const int32_t y = (Rand() % 100) + 50;
      const int32_t x = shipX + (Rand() % (w - 3 * 640)) + 2 * 640;
      SpawnCityAttacker(x, y, 2);
    }
  }

  // The schedule starts again with every life, and so does the banner (NOT-BUGS.md).
  if (FrameCount % 3000 == 10) {
    ShowMessage("DEMO VERSION... DO NOT DISTRIBUTE");
  }

  if (FrameCount > 600 && EnemyCount < WaveThreshold) {
    ShowMessage(IncomingText);
    const int32_t c = Rand() % 100;
    if (c < 50) {
      Alert(KindFighter);
      FighterWave(4, 1, shipX, w, h);
    } else if (c < 60) {
      Alert(KindSplitter);
      for (int32_t i = 0; i < 4; i++) {
        SpawnPoint p = NextSpawnPoint(shipX, w, h);
        SpawnSplitter(p.x, p.y, 1);
      }
    } else if (c < 85 && JammerState == 0) {
      ShowMessage("RADAR JAMMER DETECTED!");
      Alert(KindJammer);
      SpawnPoint p = NextSpawnPoint(shipX, w, h);
      SpawnJammer(p.x, p.y);
    } else {
      // Five groups of ten fast fighters.
      Alert(KindFighter);
      for (int32_t g = 0; g < 5; g++) {
        const int32_t cx = shipX + (Rand() % (w - 3 * 640)) + 2 * 640;
        for (int32_t i = 0; i < 10; i++) {
          const int32_t y = Rand() % (h - 1000);
          const int32_t offset = (Rand() % 500) - 250;
          SpawnFighter(cx + offset, y, 3);
        }
      }
    }
  }
}
