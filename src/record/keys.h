// Names of keys and characters, shared by the replay scripts and the recordings.
#pragma once

#include <cstdint>
#include <string>

namespace rec {

// A decimal number of 0 .. 2^32 - 1, digits only; false for anything else.
bool ParseNumber(const std::string& text, uint32_t& out);

// The virtual-key code of a key name, or -1. Names: Up Down Left Right Shift Ctrl Alt Space
// Return Back Tab Escape Pause CapsLock PageUp PageDown End Home Insert Delete F1..F12
// Num0..Num9 Multiply Add Subtract Decimal Divide, a letter or a digit (letters in either
// case), or a code of two or more digits (1 .. 255).
int32_t KeyCode(const std::string& name);
// The name KeyCode reads back as vk (1 .. 255): a name where there is one, else the code.
std::string KeyName(int32_t vk);

// The character code of a character argument, or -1: one printable character stands for
// itself; the words Space, Return and Back for 32, 13 and 8; a number of two or more digits is
// a code (0 .. 255).
int32_t CharCode(const std::string& text);
// The text CharCode reads back as ch (0 .. 255).
std::string CharName(int32_t ch);

}  // namespace rec
