/*
 * Both directions for a key go through one table, so a named key reads back as the code it was
 * written from; characters use a few fixed words instead. Each reader tries names and single
 * characters first and leaves the rest to Code, while the writers pad numbers to two digits, which
 * keeps a code apart from a digit that stands for itself. No call leaves state behind for the
 * next.
 */
#include "record/keys.h"

#include <cctype>

namespace rec {
namespace {

struct NamedKey {
  const char* Name;
  int32_t Code;
};

// Virtual-key codes as the window procedure reads them.
constexpr NamedKey kKeys[] = {
    {"Up", 38},        {"Down", 40},   {"Left", 37},      {"Right", 39},    {"Shift", 16},
    {"Ctrl", 17},      {"Alt", 18},    {"Space", 32},     {"Return", 13},   {"Back", 8},
    {"Tab", 9},        {"Escape", 27}, {"Pause", 19},     {"CapsLock", 20}, {"PageUp", 33},
    {"PageDown", 34},  {"End", 35},    {"Home", 36},      {"Insert", 45},   {"Delete", 46},
    {"Num0", 96},      {"Num1", 97},   {"Num2", 98},      {"Num3", 99},     {"Num4", 100},
    {"Num5", 101},     {"Num6", 102},  {"Num7", 103},     {"Num8", 104},    {"Num9", 105},
    {"Multiply", 106}, {"Add", 107},   {"Subtract", 109}, {"Decimal", 110}, {"Divide", 111},
    {"F1", 112},       {"F2", 113},    {"F3", 114},       {"F4", 115},      {"F5", 116},
    {"F6", 117},       {"F7", 118},    {"F8", 119},       {"F9", 120},      {"F10", 121},
    {"F11", 122},      {"F12", 123},
};

bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both strings must end together, so "Num" does not match "Num1".
  return i == a.size() && !b[i];
}

// A code written as two or more digits, at most max; -1 otherwise.
int32_t Code(const std::string& text, uint32_t min, uint32_t max) {
  uint32_t code = 0;
  // A single digit is refused because the callers read it as a character: "8" is 56, "08" is 8.
  // ParseNumber has to run before the range tests, since it fills code.
  if (text.size() < 2 || !ParseNumber(text, code) || code < min || code > max) return -1;
  return static_cast<int32_t>(code);
}

}  // namespace

bool ParseNumber(const std::string& text, uint32_t& out) {
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so one range test
  // after the loop will do. Leading zeros count toward the ten, and out keeps its old value on
  // failure.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

int32_t KeyCode(const std::string& name) {
  for (const NamedKey& k : kKeys) {
    if (EqualNoCase(name, k.Name)) return k.Code;
  }
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isalpha(c)) return std::toupper(c);  // VK_A..VK_Z are the capital letters
    if (std::isdigit(c)) return c;                // VK_0..VK_9 are the digit characters
    return -1;
  }
  return Code(name, 1, 255);
}

std::string KeyName(int32_t vk) {
  for (const NamedKey& k : kKeys) {
    if (k.Code == vk) return k.Name;
  }
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
  std::string code = std::to_string(vk);
  // Code 5 becomes "05", since "5" would read back as 53.
  return code.size() < 2 ? "0" + code : code;
}

int32_t CharCode(const std::string& text) {
  if (text.size() == 1) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    return (c >= 32 && c < 127) ? c : -1;
  }
  if (EqualNoCase(text, "Space")) return 32;
  if (EqualNoCase(text, "Return")) return 13;
  if (EqualNoCase(text, "Back")) return 8;
  return Code(text, 0, 255);
}

std::string CharName(int32_t ch) {
  if (ch == 32) return "Space";
  if (ch > 32 && ch < 127) return std::string(1, char(ch));
  // CharCode knows Return and Back as words, but they are written as "13" and "08".
  std::string code = std::to_string(ch);
  return code.size() < 2 ? "0" + code : code;
}

}  // namespace rec
