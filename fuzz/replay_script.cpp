// The replay script reader: any bytes are read or refused with the line at fault, never a fault
// of its own, and what it reads comes back in the order it promises.
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<replay::Event> events;
  std::string error;
  if (!replay::ParseScript(in, events, error)) {
    if (error.rfind("line ", 0) != 0) fuzz::Broken("a script refused without its line");
    return 0;
  }
  int32_t lines = 1;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  for (size_t i = 0; i < events.size(); ++i) {
    const replay::Event& e = events[i];
    if (e.Line < 1 || e.Line > lines) fuzz::Broken("an event names a line the script lacks");
    if (i == 0) continue;
    const replay::Event& before = events[i - 1];
    bool ordered =
        before.ByFrame ? e.ByFrame && before.Frame <= e.Frame : e.ByFrame || before.Time <= e.Time;
    if (!ordered) fuzz::Broken("events out of order");
  }
  return 0;
}
