#pragma once
#include <cstdint>

// The sprite frames, by the number the game registers each picture under. A run of pictures
// (an animation, a set of damage stages) is named by its first and last frame.

constexpr int32_t FrameShipRight = 0;
constexpr int32_t FrameShipLeft = 1;
constexpr int32_t FrameShotRight = 2;
constexpr int32_t FrameShotLeft = 3;
constexpr int32_t FrameFighterRight = 4;
constexpr int32_t FrameFighterLeft = 5;
constexpr int32_t FrameFireballFirst = 6;
constexpr int32_t FrameFireballLast = 13;
// Radar blips, 4 x 4.
constexpr int32_t FrameBlipWhite = 14;
constexpr int32_t FrameBlipRed = 15;
constexpr int32_t FrameBlipAmber = 16;
constexpr int32_t FrameBlipGreen = 17;
constexpr int32_t FramePanel = 18;  // the radar panel under the play view
constexpr int32_t FrameDroneFirst = 21;
constexpr int32_t FrameDroneLast = 24;
constexpr int32_t FrameBulletFirst = 25;
constexpr int32_t FrameBulletLast = 28;
constexpr int32_t FrameCityWhole = 29;  // then three stages of damage
constexpr int32_t FrameCityLast = 32;
constexpr int32_t FrameAttacker = 33;
constexpr int32_t FrameAttackerWreck = 34;  // also the attacker flashing when hit
constexpr int32_t FrameBomb = 35;
constexpr int32_t FrameSceneryTower = 36;  // level 3
constexpr int32_t FrameSceneryMast = 37;   // level 1
constexpr int32_t FrameSmokeFirst = 38;
constexpr int32_t FrameSmokeLast = 42;
constexpr int32_t FrameBlastFirst = 43;
constexpr int32_t FrameBlastLast = 51;
constexpr int32_t FrameDebrisFirst = 52;
constexpr int32_t FrameDebrisLast = 55;
constexpr int32_t FrameJammerFirst = 56;
constexpr int32_t FrameJammerLast = 58;
constexpr int32_t FrameSplitter = 59;
constexpr int32_t FrameSplinter = 60;
