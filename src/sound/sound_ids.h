#pragma once
#include <cstdint>

// Every sound by its SoundId (its slot), and the ways a play request may treat it.

constexpr int32_t SoundNone = -1;  // where a sound may be named, none; SoundPlay ignores it
constexpr int32_t SoundMusic = 0;  // the music ring, from the WAVE resource "MUSIC"
// The ship's shot; also each letter of a big message and the debug keys' click.
constexpr int32_t SoundShot = 1;
constexpr int32_t SoundExplosion = 2;
constexpr int32_t SoundCityInRange = 3;
constexpr int32_t SoundCityUnderAttack = 4;
constexpr int32_t SoundEnemyFire = 5;
constexpr int32_t SoundBombDrop = 6;
constexpr int32_t SoundHitSpark = 7;
constexpr int32_t SoundWaveAlert = 8;
constexpr int32_t SoundCityDestroyed = 9;
constexpr int32_t SoundJammerAlert = 10;
constexpr int32_t SoundFirstEffect = SoundShot;
constexpr int32_t SoundLastEffect = SoundJammerAlert;

// Play modes of SoundPlay.
constexpr int32_t PlayModePlay = 0;
constexpr int32_t PlayModeRestart = 1;  // restart if playing, else play
constexpr int32_t PlayModeVoice = 2;    // play on a free copy, so plays overlap
constexpr int32_t PlayModeNothing = 3;
constexpr int32_t PlayModeLoop = 4;
