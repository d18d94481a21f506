#pragma once
#include <cstdint>

// The object table: every moving or animated thing in play, named by its slot number.

// Per-object behaviour, called once per playing frame with the object's slot.
using UpdateFn = void (*)(int32_t slot);

// Every field of an object, in order: WORD(name) a 32-bit signed word, FUNCTION(name) the update
// function. The struct, the replay tool's state dump, the frame trace and the recordings' checksum
// are all made from this list, and the README's table is checked against it.
// clang-format off
#define GAME_OBJECT_FIELDS(WORD, FUNCTION)                                                         \
  WORD(InUse)           /* 1 while the slot holds an object */                                     \
  WORD(Kind)                                                                                       \
  FUNCTION(Update)                                                                                 \
  WORD(BaseFrame)       /* sprite frame given at allocation; first frame of an animated run */     \
  WORD(Frame)           /* sprite frame drawn this frame */                                        \
  WORD(Layer)           /* draw layer 0..9, 0 drawn first */                                       \
  WORD(X)               /* world pixels of the frame's top-left corner */                          \
  WORD(Y)                                                                                          \
  WORD(FixedX)          /* the same in 1/32 pixel */                                               \
  WORD(FixedY)                                                                                     \
  WORD(Width)           /* size of BaseFrame, fixed at allocation */                               \
  WORD(Height)                                                                                     \
  WORD(BoxLeft)         /* collision box, offsets from X/Y, edges included */                      \
  WORD(BoxTop)                                                                                     \
  WORD(BoxRight)                                                                                   \
  WORD(BoxBottom)                                                                                  \
  WORD(Dead)            /* 1 = free the slot at the end of this frame */                           \
  WORD(Points)                                                                                     \
  WORD(HitPoints)                                                                                  \
  WORD(Damage)                                                                                     \
  WORD(ExplosionStyle)  /* 0 none, 1 small fireball, 2 large blast */                              \
  WORD(DebrisStyle)     /* 0..6 */                                                                 \
  WORD(Var0)            /* Var0..Var7: meaning depends on Kind */                                  \
  WORD(Var1)                                                                                       \
  WORD(Var2)                                                                                       \
  WORD(Var3)                                                                                       \
  WORD(Var4)                                                                                       \
  WORD(Var5)                                                                                       \
  WORD(Var6)                                                                                       \
  WORD(Var7)
// clang-format on

// One object.
struct GameObject {
#define GAME_OBJECT_WORD(name) int32_t name;
#define GAME_OBJECT_FUNCTION(name) UpdateFn name;
  GAME_OBJECT_FIELDS(GAME_OBJECT_WORD, GAME_OBJECT_FUNCTION)
#undef GAME_OBJECT_WORD
#undef GAME_OBJECT_FUNCTION
};

constexpr int32_t ObjectTableSize = 300;
extern GameObject ObjectTable[ObjectTableSize];

// Kind values. Kinds 100 and up are the enemies: shots test them, the radar shows them.
constexpr int32_t KindPlayer = 1;
constexpr int32_t KindCity = 2;
constexpr int32_t KindShot = 4;
constexpr int32_t KindAnimation = 10;
constexpr int32_t KindDebris = 11;
constexpr int32_t KindEnemyShot = 99;
constexpr int32_t KindFighter = 100;
constexpr int32_t KindDrone = 101;
constexpr int32_t KindCityAttacker = 102;
constexpr int32_t KindSplitter = 103;
constexpr int32_t KindSplinter = 104;
constexpr int32_t KindJammer = 105;
constexpr int32_t KindFirstEnemy = 100;

// Draw layers, back to front.
constexpr int32_t LayerCount = 10;
constexpr int32_t LayerScenery = 0;
constexpr int32_t LayerBombs = 1;
constexpr int32_t LayerCities = 2;  // also smoke puffs
constexpr int32_t LayerDebris = 3;
constexpr int32_t LayerExplosions = 4;
constexpr int32_t LayerShots = 5;  // also most enemies
constexpr int32_t LayerShip = 6;   // also a shot-down city attacker's fireballs
constexpr int32_t LayerJammer = 7;
constexpr int32_t LayerSparks = 8;
constexpr int32_t LayerBullets = 9;

// The view onto the world, in pixels; its top-left is the background's ScrollX, ScrollY.
constexpr int32_t ViewWidth = 640;
constexpr int32_t ViewHeight = 450;

// Which axes of the world wrap (1 = wrap). Every level sets WrapX 1, WrapY 0.
extern int32_t WrapX;
extern int32_t WrapY;

void ClearObjects();
int32_t AllocObject(UpdateFn update, int32_t x, int32_t y, int32_t baseFrame, int32_t frame);
void RemoveObject(int32_t slot);

// a mod b in 0..b-1 for b > 0: the one horizontal wrap of the game.
int32_t PosMod(int32_t a, int32_t b);

int32_t WorldToScreenX(int32_t x, int32_t layer);
int32_t WorldToScreenY(int32_t y, int32_t layer);
int32_t IsOnScreenX(int32_t slot);
int32_t IsOnScreenY(int32_t slot);
int32_t IsOnScreen(int32_t slot);
