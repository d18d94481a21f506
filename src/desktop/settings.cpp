/*
 * Reads and writes the settings file. LoadSettings collects into a fresh Settings and hands it
 * over only after the last line has passed, so a bad line changes nothing for the caller.
 * SaveSettings writes the same keys back, and ParseScale gives the scale the same range as on the
 * command line.
 */
#include "desktop/settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "desktop/options.h"
#include "platform/locations.h"

namespace {

// The set includes '\r' because getline takes off only the '\n', so a file with CRLF line ends
// reads the same.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

bool LoadSettings(const std::string& path, Settings* settings, std::string* warning) {
  std::ifstream in(path);
  if (!in) return true;
  // A key the file lacks ends up unset, not as it was in *settings; of a repeated key the last
  // counts.
  Settings read;
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& why) {
    *warning = path + ":" + std::to_string(number) + ": " + why + "; the settings are ignored";
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return bad("expected key=value");
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (key == "fullscreen") {
      if (value != "0" && value != "1") return bad("fullscreen must be 0 or 1");
      read.fullscreen = value == "1";
    } else if (key == "scale") {
      int scale = 0;
      if (value == "auto") {
        read.scale.reset();
      } else if (ParseScale(value, &scale)) {
        read.scale = scale;
      } else {
        return bad("scale must be auto, fit or a whole number from 1 to 16");
      }
    } else {
      return bad("unknown key '" + key + "'");
    }
  }
  *settings = read;
  return true;
}

bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && !MakeDirs(path.substr(0, slash))) {
    *error = "cannot make the folder of " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << "# Vortane settings\n";
  // Unset leaves the line out, which loads back as unset; scale has the word auto for that.
  if (settings.fullscreen.has_value())
    text << "fullscreen=" << (*settings.fullscreen ? 1 : 0) << "\n";
  if (!settings.scale.has_value()) {
    text << "scale=auto\n";
  } else if (*settings.scale == 0) {
    text << "scale=fit\n";
  } else {
    text << "scale=" << *settings.scale << "\n";
  }
  std::ofstream out(path, std::ios::trunc);
  out << text.str();
  // Closing flushes, so a late write error shows in the test below, as does a failed open.
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
