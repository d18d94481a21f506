#include "options.h"

namespace replay {
namespace {

bool ParseUnsigned(const std::string& text, uint32_t& out) {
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

}  // namespace

const char* Usage() {
  return "usage: vortane-replay [--data DIR] [--script FILE] [--until T] [--ticks N]\n"
         "                      [--audio FILE.wav] [--shots-every N DIR]\n"
         "Runs the game headlessly in DIR on the program clock; times in milliseconds.\n";
}

bool ParseOptions(const std::vector<std::string>& args, const std::string& defaultData,
                  Options& options, std::string& error) {
  options = Options{};
  options.Data = defaultData;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](uint32_t& out) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseUnsigned(text, out)) {
        error = a + ": \"" + text + "\" is not a number";
        return false;
      }
      return true;
    };
    if (a == "--help" || a == "-h") {
      options.Help = true;
    } else if (a == "--data") {
      if (!value(options.Data)) return false;
    } else if (a == "--script") {
      if (!value(options.Script)) return false;
    } else if (a == "--audio") {
      if (!value(options.Audio)) return false;
    } else if (a == "--until") {
      uint32_t t = 0;
      if (!number(t)) return false;
      options.Until = t;
    } else if (a == "--ticks") {
      uint32_t t = 0;
      if (!number(t)) return false;
      options.Ticks = t;
    } else if (a == "--shots-every") {
      if (!number(options.ShotsEvery)) return false;
      if (options.ShotsEvery == 0) {
        error = "--shots-every needs a count of at least 1";
        return false;
      }
      if (!value(options.ShotsDir)) {
        error = "--shots-every needs a count and a folder";
        return false;
      }
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  if (options.Data.empty()) {
    error = "--data needs a folder";
    return false;
  }
  return true;
}

}  // namespace replay
