// The recording reader: any bytes are read or refused with a reason, never a fault, and what it
// reads, written again (in this build's format) and read back, is the same recording.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "record/format.h"

namespace {

// Returns at the first difference it finds. The order of the arguments matters: a is the first
// reading and b the one read back from the writer's text, since the closing comparison lets an
// empty Program in a match "unknown" in b, but not the other way round.
bool Same(const rec::Recording& a, const rec::Recording& b) {
  if (a.Messages.size() != b.Messages.size()) return false;
  for (size_t i = 0; i < a.Messages.size(); ++i) {
    const rec::Message &x = a.Messages[i], &y = b.Messages[i];
    if (x.Frame != y.Frame || x.Idle != y.Idle || x.Kind != y.Kind || x.Value != y.Value) {
      return false;
    }
  }
  // With unequal sizes the loop body never runs, so neither list is indexed past its end; the size
  // comparison in the final return then makes the answer false.
  for (size_t i = 0; i < a.AfterFrame.size() && a.AfterFrame.size() == b.AfterFrame.size(); ++i) {
    if (a.AfterFrame[i].Frame != b.AfterFrame[i].Frame ||
        a.AfterFrame[i].Ms != b.AfterFrame[i].Ms) {
      return false;
    }
  }
  for (size_t i = 0; i < a.Checks.size() && a.Checks.size() == b.Checks.size(); ++i) {
    if (a.Checks[i].Frame != b.Checks[i].Frame || a.Checks[i].Sum != b.Checks[i].Sum) return false;
  }
  if (a.Data.size() != b.Data.size() || a.Files.size() != b.Files.size()) return false;
  for (size_t i = 0; i < a.Data.size(); ++i) {
    if (a.Data[i].Name != b.Data[i].Name || a.Data[i].Sha256 != b.Data[i].Sha256) return false;
  }
  for (size_t i = 0; i < a.Files.size(); ++i) {
    const rec::FileAccess &x = a.Files[i], &y = b.Files[i];
    // Content counts just where Asked is set in x. Asked itself is compared earlier in the
    // condition, so y has it set too by then.
    if (x.Save != y.Save || x.Name != y.Name || x.Asked != y.Asked || x.Ok != y.Ok ||
        (x.Asked && !(x.Content == y.Content))) {
      return false;
    }
  }
  // The first format's recordings have no program or exit code; written again they say
  // "unknown" and 0.
  return (a.Program.empty() ? "unknown" : a.Program) == b.Program && a.Sound == b.Sound &&
         a.ExitCode.value_or(0) == b.ExitCode.value_or(0) && a.Focus == b.Focus &&
         a.Scores == b.Scores && a.Ticks == b.Ticks && a.StartClock == b.StartClock &&
         a.FrameStart == b.FrameStart && a.FrameIdle == b.FrameIdle &&
         a.AfterFrame.size() == b.AfterFrame.size() && a.Checks.size() == b.Checks.size() &&
         a.Ended == b.Ended && a.EndFrames == b.EndFrames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The same bytes are tried with both values of cut, and a refusal under one still goes on to the
  // other.
  for (bool cut : {false, true}) {
    std::istringstream in(text);
    rec::Recording r;
    std::string error;
    if (!rec::ParseRecording(in, r, error, cut)) {
      if (error.empty()) fuzz::Broken("a recording refused without a reason");
      continue;
    }
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (out == nullptr) return 0;
    bool written = rec::WriteRecording(r, out);
    // open_memstream settles buffer and length when the stream is closed, so both are read after
    // this. The buffer is malloc'd and has to be freed here.
    std::fclose(out);
    std::string again(buffer, length);
    std::free(buffer);
    if (!written) fuzz::Broken("a recording it read could not be written");
    std::istringstream in2(again);
    rec::Recording back;
    // Read with the same cut as the first time, or the two readings could not be compared.
    if (!rec::ParseRecording(in2, back, error, cut)) {
      fuzz::Broken("a recording it wrote does not read back");
    }
    if (!Same(r, back)) fuzz::Broken("a recording changed on its way through the writer");
  }
  return 0;
}
