#pragma once
#include <cstdint>

// The object table: every moving or animated thing in play, named by its slot number.

// Per-object behaviour, called once per playing frame with the object's slot.
using UpdateFn = void (*)(int32_t slot);

// One object. All words are 32-bit signed except the update function.
struct GameObject {
  int32_t InUse;  // 1 while the slot holds an object
  int32_t Kind;
  UpdateFn Update;
  int32_t BaseFrame;  // sprite frame given at allocation; first frame of an animated run
  int32_t Frame;      // sprite frame drawn this frame
  int32_t Layer;      // draw layer 0..9, 0 drawn first
  int32_t X;          // world pixels of the frame's top-left corner
  int32_t Y;
  int32_t FixedX;  // the same in 1/32 pixel
  int32_t FixedY;
  int32_t Width;  // size of BaseFrame, fixed at allocation
  int32_t Height;
  int32_t BoxLeft;  // collision box, offsets from X/Y, edges included
  int32_t BoxTop;
  int32_t BoxRight;
  int32_t BoxBottom;
  int32_t Dead;  // 1 = free the slot at the end of this frame
  int32_t Points;
  int32_t HitPoints;
  int32_t Damage;
  int32_t ExplosionStyle;  // 0 none, 1 small fireball, 2 large blast
  int32_t DebrisStyle;     // 0..6
  int32_t Var0;            // Var0..Var7: meaning depends on Kind
  int32_t Var1;
  int32_t Var2;
  int32_t Var3;
  int32_t Var4;
  int32_t Var5;
  int32_t Var6;
  int32_t Var7;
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
