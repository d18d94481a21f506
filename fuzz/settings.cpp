// The settings reader and writer: any file is read without a fault, every warning is one short
// line with no control bytes, and what is written back reads as the same settings and writes
// back the same text. A file over the size limit (an input starting with '!' is repeated past
// it) must be refused whole.
#include "desktop/settings.h"

#include <cstring>
#include <string>

#include "fuzz_support.h"

namespace {

constexpr size_t kLongestWarning = 400;

void CheckWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) {
    if (w.size() > kLongestWarning) fuzz::Broken("a long warning");
    for (char c : w) {
      if (static_cast<unsigned char>(c) < 32 || c == 127)
        fuzz::Broken("a control byte in a warning");
    }
  }
}

bool Same(const Settings& a, const Settings& b) {
  if (a.bindings.size() != b.bindings.size()) return false;
  for (size_t i = 0; i < a.bindings.size(); ++i) {
    if (a.bindings[i].name != b.bindings[i].name || a.bindings[i].value != b.bindings[i].value) {
      return false;
    }
  }
  return a.fullscreen == b.fullscreen && a.scale == b.scale && a.musicVolume == b.musicVolume &&
         a.effectsVolume == b.effectsVolume && a.mute == b.mute && a.vsync == b.vsync &&
         a.windowW == b.windowW && a.windowH == b.windowH && a.windowX == b.windowX &&
         a.windowY == b.windowY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == '!') {
    std::string once = text;
    while (text.size() <= kMaxSettingsBytes) text += once;
  }
  bool huge = text.size() > kMaxSettingsBytes;
  const std::string& path = fuzz::WriteScratch(
      "vortane.conf", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Settings read;
  std::vector<std::string> warnings;
  bool taken = LoadSettings(path, &read, &warnings);
  CheckWarnings(warnings);
  if (huge) {
    if (taken || warnings.size() != 1) fuzz::Broken("a file over the limit was read");
    return 0;
  }
  if (!taken) fuzz::Broken("a small regular file was refused");

  std::string written = FormatSettings(read);
  Settings again;
  warnings.clear();
  ParseSettings(written, "vortane.conf", &again, &warnings);
  CheckWarnings(warnings);
  if (!Same(read, again)) fuzz::Broken("the settings written back read differently");
  if (FormatSettings(again) != written) fuzz::Broken("writing back twice changed the text");
  return 0;
}
