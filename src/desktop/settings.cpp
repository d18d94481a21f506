/*
 * Reads the key=value settings file and writes it back while keeping the player's own lines.
 * LoadSettings reads the file and hands its text to ParseSettings, which fills the fields through
 * the rows of kKeys and also keeps the raw lines. FormatSettings starts from those lines and
 * changes or adds just the ones for settings that have a value. SaveSettings puts the result in
 * place by way of a temporary file. When LoadSettings returns false, the caller must not save, as
 * its warning promises the file is not written over.
 */
#include "desktop/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "desktop/options.h"
#include "platform/locations.h"
#include "platform/safe_open.h"

namespace {

// Larger windows than any screen there is are a mistake in the file.
constexpr int kMaxWindowSide = 16384;
// Holds on both sides of zero. This limit and the one above are repeated as text in the expects
// fields of kKeys and must be changed there too.
constexpr int kMaxWindowCoordinate = 65535;

// '\r' counts as blank, so files with CRLF line ends read the same.
std::string_view Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A whole number in [lo, hi], nothing else.
bool ParseInt(std::string_view text, int lo, int hi, int* out) {
  // from_chars skips no blanks and takes no plus sign, so "+5" is refused; "12x" fails because end
  // stops at the x, and an empty or overflowing number sets ec. *out is written on success alone.
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// "AxB" with the separator given, each a whole number in [lo, hi].
bool ParsePair(std::string_view text, char sep, int lo, int hi, int* a, int* b) {
  // Split at the first separator: "800 x 600" passes thanks to Trim, "800x600x2" fails on "600x2".
  // *a may be written even when the second half fails, so callers pass locals.
  size_t at = text.find(sep);
  return at != std::string_view::npos && ParseInt(Trim(text.substr(0, at)), lo, hi, a) &&
         ParseInt(Trim(text.substr(at + 1)), lo, hi, b);
}

// Matches the two words exactly. On a mismatch *out keeps its state, which may be unset, and unset
// is not the same as false.
bool ParseFlag(std::string_view text, const char* on, const char* off, std::optional<bool>* out) {
  if (text == on) {
    *out = true;
  } else if (text == off) {
    *out = false;
  } else {
    return false;
  }
  return true;
}

// One known key: how its value is read, and written back (nullopt: nothing to write).
struct Key {
  const char* name;
  // Completes the warning "NAME must be ..., not VALUE".
  const char* expects;
  bool (*parse)(std::string_view value, Settings* s);
  std::optional<std::string> (*format)(const Settings& s);
};

std::optional<std::string> Number(const std::optional<int>& v) {
  if (!v) return std::nullopt;
  return std::to_string(*v);
}

// A setting missing from the file is appended in this order.
const Key kKeys[] = {
    {"fullscreen", "0 or 1",
     [](std::string_view v, Settings* s) { return ParseFlag(v, "1", "0", &s->fullscreen); },
     [](const Settings& s) -> std::optional<std::string> {
       if (!s.fullscreen) return std::nullopt;
       return *s.fullscreen ? "1" : "0";
     }},
    {"scale", "auto, fit or a whole number from 1 to 16",
     [](std::string_view v, Settings* s) {
       int scale = 0;
       // Clears the field rather than leaving it, so that "scale=auto" undoes an earlier "scale=2"
       // in the same file.
       if (v == "auto") {
         s->scale.reset();
       } else if (ParseScale(std::string(v), &scale)) {
         s->scale = scale;
       } else {
         return false;
       }
       return true;
     },
     [](const Settings& s) -> std::optional<std::string> {
       // Unlike the other rows this one has text even when unset, so a saved file always gets a
       // scale line.
       if (!s.scale) return "auto";
       return *s.scale == 0 ? "fit" : std::to_string(*s.scale);
     }},
    {"music-volume", "a whole number from 0 to 100",
     [](std::string_view v, Settings* s) {
       int n = 0;
       if (!ParseInt(v, 0, kMaxVolume, &n)) return false;
       s->musicVolume = n;
       return true;
     },
     [](const Settings& s) { return Number(s.musicVolume); }},
    {"effects-volume", "a whole number from 0 to 100",
     [](std::string_view v, Settings* s) {
       int n = 0;
       if (!ParseInt(v, 0, kMaxVolume, &n)) return false;
       s->effectsVolume = n;
       return true;
     },
     [](const Settings& s) { return Number(s.effectsVolume); }},
    {"mute", "0 or 1",
     [](std::string_view v, Settings* s) { return ParseFlag(v, "1", "0", &s->mute); },
     [](const Settings& s) -> std::optional<std::string> {
       if (!s.mute) return std::nullopt;
       return *s.mute ? "1" : "0";
     }},
    {"vsync", "on or off",
     [](std::string_view v, Settings* s) { return ParseFlag(v, "on", "off", &s->vsync); },
     [](const Settings& s) -> std::optional<std::string> {
       if (!s.vsync) return std::nullopt;
       return *s.vsync ? "on" : "off";
     }},
    {"window-size", "WIDTHxHEIGHT, each from 1 to 16384",
     [](std::string_view v, Settings* s) {
       int w = 0, h = 0;
       if (!ParsePair(v, 'x', 1, kMaxWindowSide, &w, &h)) return false;
       s->windowW = w;
       s->windowH = h;
       return true;
     },
     [](const Settings& s) -> std::optional<std::string> {
       // The pair is written whole or not at all, since parse would refuse half of it.
       if (!s.windowW || !s.windowH) return std::nullopt;
       return std::to_string(*s.windowW) + "x" + std::to_string(*s.windowH);
     }},
    {"window-position", "X,Y, each from -65535 to 65535",
     [](std::string_view v, Settings* s) {
       int x = 0, y = 0;
       if (!ParsePair(v, ',', -kMaxWindowCoordinate, kMaxWindowCoordinate, &x, &y)) return false;
       s->windowX = x;
       s->windowY = y;
       return true;
     },
     [](const Settings& s) -> std::optional<std::string> {
       if (!s.windowX || !s.windowY) return std::nullopt;
       return std::to_string(*s.windowX) + "," + std::to_string(*s.windowY);
     }},
};

const Key* FindKey(std::string_view name) {
  for (const Key& k : kKeys) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

// The key a line sets, or empty for a comment, a blank line or no '='.
std::string_view LineKey(std::string_view line) {
  // Trims and splits as ParseSettings does, so that FormatSettings finds the same lines that were
  // read.
  line = Trim(line);
  if (line.empty() || line[0] == '#') return {};
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return Trim(line.substr(0, eq));
}

bool IsBinding(std::string_view key) {
  return key.rfind("key.", 0) == 0 || key.rfind("pad.", 0) == 0;
}

}  // namespace

void ParseSettings(std::string_view text, const std::string& name, Settings* settings,
                   std::vector<std::string>* warnings) {
  // Filled apart and moved over at the end, so whatever *settings held before is replaced, fields
  // the file does not name included. warnings is only added to.
  Settings read;
  int number = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    // A final line break leaves the text empty and ends the loop, so "a\nb" and "a\nb\n" both give
    // two lines.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    read.lines.emplace_back(raw);
    ++number;
    std::string where = name + ":" + std::to_string(number);
    auto skip = [&](const std::string& why) {
      warnings->push_back(where + ": " + why + "; line skipped");
    };
    std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      skip("expected key=value, not " + QuoteForMessage(line));
      continue;
    }
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    if (IsBinding(key)) {
      // Bindings are not checked here, and repeats are kept in file order. where goes along so
      // that a later message can name the line.
      read.bindings.push_back({std::string(key), std::string(value), where});
    } else if (const Key* k = FindKey(key)) {
      // A refused value leaves the field as an earlier line set it, or unset.
      if (!k->parse(value, &read)) {
        skip(std::string(k->name) + " must be " + k->expects + ", not " + QuoteForMessage(value));
      }
    } else {
      warnings->push_back(where + ": unknown setting " + QuoteForMessage(key) + ", kept as it is");
    }
  }
  *settings = std::move(read);
}

// Bindings, comments and unknown keys get back into the file through settings.lines alone; a
// change made just in settings.bindings is not written.
std::string FormatSettings(const Settings& settings) {
  std::vector<std::string> lines = settings.lines;
  if (lines.empty()) lines.emplace_back("# Vortane settings");
  for (const Key& k : kKeys) {
    std::optional<std::string> value = k.format(settings);
    // A setting without a value leaves its line in the file as it stands, even one that was
    // refused on reading.
    if (!value) continue;
    std::string line = std::string(k.name) + "=" + *value;
    size_t last = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      // The last match is the one to change, because the last line wins on reading. With "mute=0",
      // "mute=1" and mute now off, changing the first line would still read as muted.
      if (LineKey(lines[i]) == k.name) last = i;
    }
    if (last < lines.size()) {
      lines[last] = line;
    } else {
      lines.push_back(line);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool LoadSettings(const std::string& path, Settings* settings, std::vector<std::string>* warnings) {
  std::string why;
  std::FILE* in = OpenRegularFile(path.c_str(), kMaxSettingsBytes, &why);
  if (in == nullptr) {
    // No file yet is not a failure: *settings keeps what the caller put in it, and saving is
    // allowed.
    if (errno == ENOENT) return true;
    warnings->push_back(path + ": " + why + "; the settings are not read, nor written over");
    return false;
  }
  std::string text;
  char chunk[4096];
  size_t got = 0;
  // The file may grow after it was opened, so the limit is watched here as well. The text can pass
  // it by at most one chunk, which the check below then refuses.
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0 && text.size() <= kMaxSettingsBytes) {
    text.append(chunk, got);
  }
  // Has to be asked before fclose, which ends the stream.
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed || text.size() > kMaxSettingsBytes) {
    warnings->push_back(path + ": " +
                        (failed ? std::string(std::strerror(EIO)) : "grew while read") +
                        "; the settings are not read, nor written over");
    return false;
  }
  size_t slash = path.rfind('/');
  ParseSettings(text, slash == std::string::npos ? path : path.substr(slash + 1), settings,
                warnings);
  return true;
}

bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
  // A link stays a link: its target is what is replaced.
  std::string target = path;
  // realpath fails when the file does not exist yet, and then the path is used as given. Its
  // result is malloc'd.
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  if (slash != std::string::npos && !MakeDirs(dir)) {
    *error = "cannot make the folder of " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string text = FormatSettings(settings);
  // Made in the target's folder because rename cannot cross file systems. The process id keeps two
  // running games from writing into the same temporary file.
  std::string temp = target + "." + std::to_string(getpid()) + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // write may take just a part, so done moves on by what it took. A result of 0 counts as
    // failure, or the loop could go on without end.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The contents must be on disk before the rename; otherwise a crash could leave the new name on
  // an incomplete file, with the old settings gone.
  ok = ok && fsync(fd) == 0;
  // Kept for the message, since close and unlink may change errno.
  int saved = errno;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    *error = "cannot write " + path + ": " + std::strerror(saved != 0 ? saved : EIO);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a failure here is not reported.
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}
