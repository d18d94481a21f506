/*
 * Compares what a recording says made it with the program, data files and sound at hand, one
 * message for each difference found; a file that cannot be found or hashed counts as a difference.
 */
#include "record/check.h"

#include "platform/files.h"
#include "platform/safe_open.h"
#include "record/digest.h"

namespace rec {

std::vector<std::string> MadeByDifferences(const Recording& r, const std::string& program,
                                           bool soundHere) {
  std::vector<std::string> out;
  // Format 1 names none of these; UncheckedNote gives the text for that case.
  if (r.Version < 2) return out;
  if (r.Program != program) {
    out.push_back("program: recorded by " + QuoteForMessage(r.Program) + ", this is " +
                  QuoteForMessage(program));
  }
  // Only the first sound line counts, and sound here that the recorded game lacked is no
  // difference.
  if (!r.Sound.empty() && r.Sound.front() && !soundHere) {
    out.push_back("sound: the recorded game had sound, this playback has none");
  }
  for (const DataFile& d : r.Data) {
    char path[4096];
    if (!PlatformFindFile(d.Name.c_str(), path, sizeof path)) {
      out.push_back("data file " + d.Name + ": missing (the recorded game read it)");
      continue;
    }
    std::string why;
    std::string sum = FileSha256(path, &why);
    if (sum.empty()) {
      out.push_back("data file " + d.Name + ": " + why);
    } else if (sum != d.Sha256) {
      out.push_back("data file " + d.Name + " differs from the one the recorded game read");
    }
  }
  return out;
}

std::string UncheckedNote(const Recording& r) {
  if (r.Version >= 2) return {};
  return "a recording of format " + std::to_string(r.Version) +
         ": the build and the data files that made it cannot be checked";
}

}  // namespace rec
