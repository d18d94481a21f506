// SHA-256 of the data files a recorded game read, so that a playback can tell whether it runs on
// the same ones.
#pragma once

#include <string>

namespace rec {

// 64 lowercase hex digits, or empty with the reason in *why.
std::string FileSha256(const std::string& path, std::string* why);

}  // namespace rec
