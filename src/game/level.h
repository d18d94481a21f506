#pragma once
#include <cstdint>

// Cities locked by a city attacker, and the most that may be at once.
extern int32_t CitiesUnderAttack;
extern int32_t MaxCitiesUnderAttack;

void StartGame();
void StartLevel(int32_t n);
void EndLevel();

void SpawnCity(int32_t x, int32_t y);
void UpdateCity(int32_t slot);
