/*
 * Turns the command line into an Options record in one pass from left to right, then checks the
 * options against each other. Two small helpers inside the parser fetch an option's value and move
 * the index past it, so the loop next sees an option again. The first problem ends the parse with
 * false and a message in error, and by then options may be partly filled.
 */
#include "options.h"

#include "script.h"

namespace replay {
namespace {

constexpr uint32_t kMaxScale = 8;  // 5120 x 3840

}  // namespace

const char* Usage() {
  return "usage: vortane-replay [--data DIR] [--script FILE] [--until T] [--ticks N]\n"
         "                      [--play RECORDING [--partial] [--force]] [--no-sound]\n"
         "                      [--trace FILE.jsonl] [--video FILE.webm|FILE.mp4 [--scale N]]\n"
         "                      [--audio FILE.wav] [--shots-every N DIR]\n"
         "Runs the game headlessly in DIR on the program clock; times in milliseconds.\n";
}

// A repeated option overwrites its earlier value. Help does not end the parse, so a bad option
// after it still fails.
bool ParseOptions(const std::vector<std::string>& args, const std::string& defaultData,
                  Options& options, std::string& error) {
  options = Options{};
  options.Data = defaultData;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: in "--data --script x", the folder becomes
    // "--script" and x is then an unknown option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // The reference a still names the option after this step, so number can quote it in its
      // message.
      out = args[++i];
      return true;
    };
    auto number = [&](uint32_t& out) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseNumber(text, out)) {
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
    } else if (a == "--play") {
      if (!value(options.Play)) return false;
    } else if (a == "--partial") {
      options.Partial = true;
    } else if (a == "--force") {
      options.Force = true;
    } else if (a == "--no-sound") {
      options.NoSound = true;
    } else if (a == "--trace") {
      if (!value(options.Trace)) return false;
    } else if (a == "--video") {
      if (!value(options.Video)) return false;
    } else if (a == "--scale") {
      if (!number(options.Scale)) return false;
      if (options.Scale < 1 || options.Scale > kMaxScale) {
        error = "--scale takes 1 to " + std::to_string(kMaxScale);
        return false;
      }
    } else if (a == "--audio") {
      if (!value(options.Audio)) return false;
    } else if (a == "--until") {
      // Until is set only once the number has parsed, which keeps an explicit 0 distinct from no
      // --until.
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
      // Replaces the message from value, which would not mention the folder.
      if (!value(options.ShotsDir)) {
        error = "--shots-every needs a count and a folder";
        return false;
      }
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // These checks wait for the end of the loop so that the order of options does not matter.
  if (!options.Play.empty() && options.Ticks) {
    error = "--ticks and --play: the recording holds the tick count";
    return false;
  }
  if ((options.Partial || options.Force) && options.Play.empty()) {
    error = std::string(options.Partial ? "--partial" : "--force") + " goes with --play";
    return false;
  }
  // Only the value is tested, so --scale 1 passes without --video.
  if (options.Scale != 1 && options.Video.empty()) {
    error = "--scale goes with --video";
    return false;
  }
  if (options.Data.empty()) {
    error = "--data needs a folder";
    return false;
  }
  return true;
}

}  // namespace replay
