/*
 * Turns the text of a replay script into a sorted list of events. ReadLine hands ParseScript one
 * bounded line at a time; ParseScript splits it into words, checks the place, the verb and the
 * argument, and appends the resulting events to a local list. The first bad line ends the parse
 * with its number in the message. The caller's list is replaced only after the whole input has
 * passed and been sorted, so a failed parse leaves it as it was.
 */
#include "script.h"

#include <algorithm>
#include <sstream>

#include "platform/safe_open.h"

namespace replay {

namespace {

// One line into line, at most kMaxScriptLine bytes of it; false at the end of the input, and
// *tooLong when the line went on past the limit (the rest of it is not read).
bool ReadLine(std::istream& in, std::string& line, bool* tooLong) {
  line.clear();
  *tooLong = false;
  // Reading goes straight to the buffer, so the stream's own state flags say nothing about the end
  // of the input; the return value does.
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (int c; (c = buf->sbumpc()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') return true;
    // Tested after the newline, so exactly 4096 bytes before '\n' still pass; one byte more, even
    // a '\r', is too long.
    if (line.size() == kMaxScriptLine) {
      *tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without '\n' still counts, while input ending in '\n' gives no extra empty line.
  return any;
}

}  // namespace

bool ParseScript(std::istream& in, std::vector<Event>& events, std::string& error) {
  std::vector<Event> parsed;
  std::string line;
  int32_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  bool tooLong = false;
  while (ReadLine(in, line, &tooLong)) {
    ++lineNo;
    if (tooLong) return fail("longer than " + std::to_string(kMaxScriptLine) + " bytes");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string at, place, verb, arg, extra;
    if (!(words >> at) || at[0] == '#') continue;
    if (at != "at" && at != "frame") return fail("expected \"at T ...\" or \"frame N ...\"");
    Event e;
    e.Line = lineNo;
    e.ByFrame = at == "frame";
    // Refers to whichever field places this line, so the range checks and sums below serve both
    // times and frames.
    uint32_t& when = e.ByFrame ? e.Frame : e.Time;
    if (!(words >> place) || !ParseNumber(place, when)) {
      return fail(std::string(e.ByFrame ? "bad frame" : "bad time") + " " + QuoteForMessage(place));
    }
    if (e.ByFrame && e.Frame == 0) return fail("frames count from 1");
    if (!(words >> verb)) return fail("missing event");
    // "type" takes the rest of the line, spaces and all.
    if (verb == "type") {
      std::string text;
      std::getline(words, text);
      // Only the one space that separates the verb goes; further spaces are typed.
      if (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (text.empty()) return fail("type needs a text");
      const uint32_t step = e.ByFrame ? 1 : kPressHoldMs;
      // The product cannot wrap: the text is shorter than 4096 bytes and the step is at most 50,
      // so it stays below 204800.
      if (when > UINT32_MAX - step * text.size()) return fail("text too long for its place");
      // "at 1000 type abc" gives characters at 1000, 1050 and 1100; "frame 10 type abc" gives them
      // at frames 10, 11 and 12.
      for (size_t i = 0; i < text.size(); ++i) {
        Event c = e;
        c.What = Action::Char;
        c.Value = CharCode(std::string(1, text[i]));
        if (c.Value < 0) return fail("bad character in " + QuoteForMessage(text));
        (c.ByFrame ? c.Frame : c.Time) = when + step * static_cast<uint32_t>(i);
        parsed.push_back(c);
      }
      continue;
    }
    bool hasArg = static_cast<bool>(words >> arg);
    if (words >> extra) return fail("unexpected " + QuoteForMessage(extra));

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
      if (e.Value < 0) return fail("unknown key " + QuoteForMessage(arg));
      if (verb == "press") {
        const uint32_t hold = e.ByFrame ? 1 : kPressHoldMs;
        // The copy takes the key and the line number along; only the action and the place differ.
        // A press at 1000 is released at 1050, one at frame 10 at frame 11.
        Event up = e;
        e.What = Action::KeyDown;
        up.What = Action::KeyUp;
        if (when > UINT32_MAX - hold) return fail("too late for press");
        (up.ByFrame ? up.Frame : up.Time) = when + hold;
        parsed.push_back(e);
        parsed.push_back(up);
        continue;
      }
      e.What = verb == "down" ? Action::KeyDown : Action::KeyUp;
    } else if (verb == "char") {
      if (!needArg("a character")) return false;
      e.What = Action::Char;
      e.Value = CharCode(arg);
      if (e.Value < 0) return fail("bad character " + QuoteForMessage(arg));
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
      return fail("unknown event " + QuoteForMessage(verb));
    }
    parsed.push_back(e);
  }
  std::stable_sort(parsed.begin(), parsed.end(), [](const Event& a, const Event& b) {
    // Times and frames are not comparable, so the two kinds are kept in separate runs.
    if (a.ByFrame != b.ByFrame) return !a.ByFrame;
    return a.ByFrame ? a.Frame < b.Frame : a.Time < b.Time;
  });
  events = std::move(parsed);
  return true;
}

}  // namespace replay
