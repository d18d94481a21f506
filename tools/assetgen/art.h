// The game's pictures, each drawn at exactly the size the game registers for it.
#pragma once

#include <string>

#include "canvas.h"

namespace art {

// Sprites (transparent where nothing is drawn).
Canvas Ship();                 // 48 x 32, facing right
Canvas ShipAt(float scale);    // the same ship, larger
Canvas Shot();                 // 50 x 4, flying right
Canvas Fighter();              // 56 x 32, facing right
Canvas SmallExplosion(int k);  // 64 x 64, k = 0..7
Canvas Blip(int k);            // 4 x 4, k = 0..3
Canvas Drone(int k);           // 36 x 20, k = 0..3
Canvas Bullet(int k);          // 12 x 12, k = 0..3
Canvas City(int stage);        // 134 x 80, stage 0 whole .. 3 nearly gone
Canvas Attacker(bool wreck);   // 160 x 60
Canvas Bomb();                 // 4 x 50
Canvas SceneryTower();         // 120 x 300 (level 3)
Canvas SceneryMast();          // 214 x 300 (level 1)
Canvas Smoke(int k);           // 16 x 16, k = 0..4
Canvas Blast(int k);           // 200 x 120, k = 0..8
Canvas Debris(int k);          // 32 x 32, k = 0..3
Canvas Jammer(int k);          // 30 x 36, k = 0..2
Canvas Splitter();             // 32 x 32
Canvas Splinter();             // 22 x 22

// Opaque pictures.
Canvas RadarPanel();  // 640 x 32
Canvas Tile0();       // 32 x 32
Canvas BandColumn();  // 32 x 640: level 2's twenty bands, each varying only from row to row
Canvas LevelUpper();  // 640 x 320, repeats every 640 pixels
Canvas LevelLower();  // 640 x 320, repeats every 640 pixels
Canvas RadarNoise();  // 640 x 100

// Full-screen pictures (640 x 480); `fonts` is the folder of the DejaVu fonts.
Canvas TitlePicture(const std::string& fonts);
Canvas CreditsPicture(const std::string& fonts);
Canvas HighScorePicture(const std::string& fonts);

// Colour ramps shared by several pictures.
Color FireColor(float t);

}  // namespace art
