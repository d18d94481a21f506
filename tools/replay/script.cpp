#include "script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace replay {
namespace {

struct NamedKey {
  const char* Name;
  int32_t Code;
};

// Virtual-key codes as the window procedure reads them.
constexpr NamedKey kKeys[] = {
    {"Up", 38},     {"Down", 40},  {"Left", 37}, {"Right", 39},  {"Shift", 16}, {"Space", 32},
    {"Return", 13}, {"Back", 8},   {"Alt", 18},  {"Escape", 27}, {"Num2", 98},  {"Num4", 100},
    {"Num6", 102},  {"Num8", 104}, {"F1", 112},  {"F2", 113},    {"F3", 114},   {"F4", 115},
    {"F5", 116},    {"F6", 117},   {"F7", 118},  {"F8", 119},    {"F9", 120},   {"F10", 121},
    {"F11", 122},   {"F12", 123},
};

bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == a.size() && !b[i];
}

}  // namespace

bool ParseNumber(const std::string& text, uint32_t& out) {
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
  }
  return -1;
}

int32_t CharCode(const std::string& text) {
  if (text.size() == 1) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    return (c >= 32 && c < 127) ? c : -1;
  }
  if (EqualNoCase(text, "Space")) return 32;
  if (EqualNoCase(text, "Return")) return 13;
  if (EqualNoCase(text, "Back")) return 8;
  uint32_t code = 0;
  if (ParseNumber(text, code) && code <= 255) return static_cast<int32_t>(code);
  return -1;
}

bool ParseScript(std::istream& in, std::vector<Event>& events, std::string& error) {
  std::vector<Event> parsed;
  std::string line;
  int32_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string at, time, verb, arg, extra;
    if (!(words >> at) || at[0] == '#') continue;
    if (at != "at") return fail("expected \"at T ...\"");
    Event e;
    e.Line = lineNo;
    if (!(words >> time) || !ParseNumber(time, e.Time)) return fail("bad time \"" + time + "\"");
    if (!(words >> verb)) return fail("missing event");
    bool hasArg = static_cast<bool>(words >> arg);
    if (words >> extra) return fail("unexpected \"" + extra + "\"");

    auto needArg = [&](const char* what) {
      if (!hasArg) return fail(verb + " needs " + what);
      return true;
    };
    auto noArg = [&]() {
      if (hasArg) return fail(verb + " takes no argument");
      return true;
    };

    if (verb == "down" || verb == "up" || verb == "press") {
      if (!needArg("a key")) return false;
      e.Value = KeyCode(arg);
      if (e.Value < 0) return fail("unknown key \"" + arg + "\"");
      if (verb == "press") {
        Event up = e;
        e.What = Action::KeyDown;
        up.What = Action::KeyUp;
        if (e.Time > UINT32_MAX - kPressHoldMs) return fail("time too large for press");
        up.Time = e.Time + kPressHoldMs;
        parsed.push_back(e);
        parsed.push_back(up);
        continue;
      }
      e.What = verb == "down" ? Action::KeyDown : Action::KeyUp;
    } else if (verb == "char") {
      if (!needArg("a character")) return false;
      e.What = Action::Char;
      e.Value = CharCode(arg);
      if (e.Value < 0) return fail("bad character \"" + arg + "\"");
    } else if (verb == "focus") {
      if (!needArg("0 or 1")) return false;
      if (arg != "0" && arg != "1") return fail("focus takes 0 or 1");
      e.What = Action::Focus;
      e.Value = arg == "1" ? 1 : 0;
    } else if (verb == "lose-surfaces") {
      if (!noArg()) return false;
      e.What = Action::LoseSurfaces;
    } else if (verb == "shot" || verb == "state") {
      if (!needArg("a file name")) return false;
      e.What = verb == "shot" ? Action::Shot : Action::State;
      e.File = arg;
    } else if (verb == "quit") {
      if (!noArg()) return false;
      e.What = Action::Quit;
    } else {
      return fail("unknown event \"" + verb + "\"");
    }
    parsed.push_back(e);
  }
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const Event& a, const Event& b) { return a.Time < b.Time; });
  events = std::move(parsed);
  return true;
}

}  // namespace replay
