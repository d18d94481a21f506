/*
 * Turns the command line into an Options and builds the help and version texts. ParseOptions takes
 * the words in turn, finds the row of kRows with that name and lets the row's apply check the
 * value and store it; rules between options are checked once all the words are in. UsageText walks
 * the same rows, then the table of key actions. Nothing is printed here: texts and error reasons
 * go back to the caller as strings. ParseScale also serves the settings file, so a change to it
 * changes both.
 */
#include "desktop/options.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/device/key_actions.h"

#ifndef VORTANE_VERSION
// Stands in when the build defines no version; --version then says "vortane 0".
#define VORTANE_VERSION "0"
#endif

namespace {

// arg decides how ParseOptions reads the option and what apply gets. With nullptr a value is
// refused and apply is passed nullptr; otherwise apply can count on a string, though it may be
// empty. The reason in why lands between the option's name and ", not 'VALUE'", so it must be a
// phrase such as "expects a file name".
struct OptionRow {
  const char* name;  // without the leading "--"
  const char* arg;   // nullptr for a flag
  const char* help;
  // Takes the value (nullptr for a flag); false with a reason when it is not acceptable.
  bool (*apply)(Options* o, const char* value, std::string* why);
};

// The order here is the order of the help. An option is applied each time it is met, so the later
// word wins: "--window --fullscreen" ends full screen.
const OptionRow kRows[] = {
    {"help", nullptr, "show this help and exit (also -h)",
     [](Options* o, const char*, std::string*) {
       o->help = true;
       return true;
     }},
    {"version", nullptr, "show the version and exit",
     [](Options* o, const char*, std::string*) {
       o->version = true;
       return true;
     }},
    {"fullscreen", nullptr, "play full screen (the default)",
     [](Options* o, const char*, std::string*) {
       o->fullscreen = true;
       return true;
     }},
    {"window", nullptr, "play in a resizable window (Alt+Enter switches at any time)",
     [](Options* o, const char*, std::string*) {
       o->fullscreen = false;
       return true;
     }},
    {"scale", "N|fit",
     "the page at N times its size, or as large as the screen allows at 4:3 (fit); by "
     "default the largest whole scale, or fit on screens under 960 pixels high",
     [](Options* o, const char* v, std::string* why) {
       int s = 0;
       if (!ParseScale(v, &s)) {
         *why = "expects a whole number from 1 to 16 or 'fit'";
         return false;
       }
       o->scale = s;
       return true;
     }},
    {"data", "DIR", "read the data files from DIR first",
     [](Options* o, const char* v, std::string* why) {
       // stat follows links, so a link to a folder is accepted.
       struct stat st;
       if (v[0] == '\0' || stat(v, &st) != 0 || !S_ISDIR(st.st_mode)) {
         *why = "expects a folder that is there";
         return false;
       }
       o->dataDir = v;
       return true;
     }},
    {"no-sound", nullptr, "play without sound",
     [](Options* o, const char*, std::string*) {
       o->noSound = true;
       return true;
     }},
    {"music-volume", "N", "the music's volume, 0 to 100 (100 unless saved otherwise)",
     [](Options* o, const char* v, std::string* why) {
       int n = 0;
       if (!ParseVolume(v, &n)) {
         *why = "expects a whole number from 0 to 100";
         return false;
       }
       o->musicVolume = n;
       return true;
     }},
    {"effects-volume", "N", "the sound effects' volume, 0 to 100",
     [](Options* o, const char* v, std::string* why) {
       int n = 0;
       if (!ParseVolume(v, &n)) {
         *why = "expects a whole number from 0 to 100";
         return false;
       }
       o->effectsVolume = n;
       return true;
     }},
    {"mute", nullptr, "start with the sound muted",
     [](Options* o, const char*, std::string*) {
       o->mute = true;
       return true;
     }},
    {"vsync", "on|off", "wait for the screen's refresh when showing a frame (on by default)",
     [](Options* o, const char* v, std::string* why) {
       if (std::strcmp(v, "on") != 0 && std::strcmp(v, "off") != 0) {
         *why = "expects 'on' or 'off'";
         return false;
       }
       o->vsync = std::strcmp(v, "on") == 0;
       return true;
     }},
    {"record", "FILE",
     "record the game into FILE as it is played, for vortane-replay --play (a bug report's best "
     "attachment)",
     [](Options* o, const char* v, std::string* why) {
       // "--record=" gives an empty name. It has to be refused, as an empty recordFile means no
       // recording and the option would be dropped without a word.
       if (v[0] == '\0') {
         *why = "expects a file name";
         return false;
       }
       o->recordFile = v;
       return true;
     }},
    {"play", "FILE",
     "watch the recorded game FILE in the window (Space pauses, Right steps a frame, 1 to 5 set "
     "the speed, Escape stops)",
     [](Options* o, const char* v, std::string* why) {
       if (v[0] == '\0') {
         *why = "expects a file name";
         return false;
       }
       o->playFile = v;
       return true;
     }},
    {"force", nullptr, "with --play: play a recording made by another build or data",
     [](Options* o, const char*, std::string*) {
       o->force = true;
       return true;
     }},
    {"trace", "FILE", "with --record: also write the game's state, one JSON line a frame, to FILE",
     [](Options* o, const char* v, std::string* why) {
       if (v[0] == '\0') {
         *why = "expects a file name";
         return false;
       }
       o->traceFile = v;
       return true;
     }},
};

// Compares whole names, without the dashes, so an abbreviation such as "full" finds nothing.
const OptionRow* Find(const std::string& name) {
  for (const OptionRow& row : kRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace

// Leaves *scale alone when it returns false. The 0 that stands for "fit" cannot be typed as a
// number, since "0" fails the range check.
bool ParseScale(const std::string& text, int* scale) {
  if (text == "fit") {
    *scale = 0;
    return true;
  }
  // Two characters are enough for 16 and keep atoi far from overflow: "04" is read as 4, "016" is
  // refused.
  if (text.empty() || text.size() > 2) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  int n = std::atoi(text.c_str());
  if (n < 1 || n > 16) return false;
  *scale = n;
  return true;
}

// "100" passes, "101" fails the range, "1000" the length and "-1" the digit test, which is why no
// lower bound is checked.
bool ParseVolume(const std::string& text, int* volume) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  int n = std::atoi(text.c_str());
  if (n > 100) return false;
  *volume = n;
  return true;
}

// Values are stored as the words are read, so after kError the struct may already hold the options
// before the fault. On kRun *out is not touched.
ParseResult ParseOptions(int argc, const char* const* argv, Options* options, std::string* out) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "-h") word = "--help";
    if (word.rfind("--", 0) != 0 || word == "--") {
      *out = "unexpected argument '" + word + "'";
      return ParseResult::kError;
    }
    std::string name = word.substr(2);
    std::string value;
    bool inlineValue = false;
    // Split at the first '=', so "--data=/a=b" gives the name "data" and the value "/a=b". The
    // value is copied out before the name is cut short.
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const OptionRow* row = Find(name);
    if (row == nullptr) {
      *out = "unknown option '--" + name + "'";
      return ParseResult::kError;
    }
    // inlineValue rather than a non-empty value is tested, so that "--mute=" is refused too.
    if (row->arg == nullptr && inlineValue) {
      *out = "option '--" + name + "' takes no value";
      return ParseResult::kError;
    }
    if (row->arg != nullptr && !inlineValue) {
      if (i + 1 >= argc) {
        *out = "option '--" + name + "' needs a value (" + row->arg + ")";
        return ParseResult::kError;
      }
      // The next word is the value even if it starts with dashes; moving i on keeps the loop from
      // reading it as an option.
      value = argv[++i];
    }
    std::string why;
    if (!row->apply(options, row->arg != nullptr ? value.c_str() : nullptr, &why)) {
      *out = "option '--" + name + "' " + why + ", not '" + value + "'";
      return ParseResult::kError;
    }
  }
  // These checks wait for the end of the loop so that the order of the words does not matter:
  // "--trace t --record r" is accepted.
  if (!options->traceFile.empty() && options->recordFile.empty()) {
    *out = "option '--trace' goes with '--record'";
    return ParseResult::kError;
  }
  if (options->force && options->playFile.empty()) {
    *out = "option '--force' goes with '--play'";
    return ParseResult::kError;
  }
  if (!options->playFile.empty() && !options->recordFile.empty()) {
    *out = "options '--play' and '--record' do not go together";
    return ParseResult::kError;
  }
  // Errors go before help: "--help --force" reports the missing --play. With both --help and
  // --version the help wins.
  if (options->help) {
    *out = UsageText();
    return ParseResult::kExit;
  }
  if (options->version) {
    *out = VersionText();
    return ParseResult::kExit;
  }
  return ParseResult::kRun;
}

std::string UsageText() {
  std::string text = "Usage: vortane [OPTION]...\nVortane, an arcade shooter.\n\nOptions:\n";
  for (const OptionRow& row : kRows) {
    std::string left = std::string("  --") + row.name;
    if (row.arg != nullptr) left += std::string(" ") + row.arg;
    // "  --music-volume N" is 18 wide and is padded to 20. "  --effects-volume N" is exactly 20
    // and would touch its help text, so the help starts on the next line.
    if (left.size() < 20) {
      left.resize(20, ' ');
    } else {
      left += "\n" + std::string(20, ' ');
    }
    // Wrapped at 79 columns under the option's column.
    std::string line = left;
    // Counted apart from line.size(), because line may already hold a line break from the long
    // case above.
    size_t column = 20;
    for (const char* w = row.help; *w != '\0';) {
      const char* end = std::strchr(w, ' ');
      size_t n = end != nullptr ? static_cast<size_t>(end - w) : std::strlen(w);
      // Column 20 means no word stands on the line yet, so a word too long for any line is still
      // placed. At column 70 a word of 8 fits, ending at 79, and one of 9 wraps.
      if (column > 20 && column + 1 + n > 79) {
        text += line + "\n";
        line = std::string(20, ' ');
        column = 20;
      } else if (column > 20) {
        line += ' ';
        ++column;
      }
      line.append(w, n);
      column += n;
      w += n;
      while (*w == ' ') ++w;
    }
    text += line + "\n";
  }
  text += "\nKeys of the desktop game, besides the game's own:\n";
  // Keys must stay under 18 characters: with the indent, resize would leave no gap at 18 and cut
  // anything longer.
  auto keyLine = [&](const std::string& keys, const std::string& what) {
    std::string left = "  " + keys;
    left.resize(20, ' ');
    text += left + what + "\n";
  };
  keyLine("Alt+Enter", "full screen or a window");
  for (const KeyAction& a : kKeyActions) {
    if (a.desktop != DesktopKey::kNone) keyLine(a.keys, a.help);
  }
  text +=
      "\nEvery key can be bound anew in vortane.conf: key.NAME=KEY with SDL's key\n"
      "names, or pad.NAME=BUTTON for a controller, where NAME is one of:\n ";
  // Starts at 1 for the space that ends the text above; n counts the space before each name.
  size_t column = 1;
  for (const KeyAction& a : kKeyActions) {
    size_t n = std::strlen(a.name) + 1;
    if (column + n > 79) {
      text += "\n ";
      column = 1;
    }
    text += std::string(" ") + a.name;
    column += n;
  }
  text += "\n";
  text +=
      "\nHigh scores are kept in $XDG_DATA_HOME/vortane (~/.local/share/vortane), the settings in\n"
      "$XDG_CONFIG_HOME/vortane/vortane.conf (~/.config/vortane), screenshots in\n"
      "$XDG_PICTURES_DIR/vortane (~/Pictures/vortane).\n";
  return text;
}

std::string VersionText() {
  return std::string("vortane ") + VORTANE_VERSION + "\n";
}
