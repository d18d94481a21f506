#include "web/page_files.h"

#include <vector>

// The page's side (library.js). Each gives the file's length, or kMissing, or -2 when the file
// is there but cannot be read, and puts at most maxSize of its first bytes at out.
extern "C" {
int vortane_page_read_file(const char* name, uint8_t* out, int maxSize);
int vortane_page_lock_file(const char* name, uint8_t* out, int maxSize);
// Writes size bytes (kLeaveAlone: nothing), then lets the other tabs go on; 1 when written.
int vortane_page_unlock_file(const char* name, const uint8_t* data, int size);
}

namespace {

constexpr int kMissing = -1;
constexpr int kLeaveAlone = -1;

UserFileContent Content(int length, std::vector<uint8_t> bytes) {
  if (length == kMissing) return UserFileContent{UserFileState::kMissing, {}};
  if (length < 0) return UserFileContent{UserFileState::kUnreadable, {}};  // or anything else
  if (static_cast<size_t>(length) < bytes.size()) bytes.resize(static_cast<size_t>(length));
  return UserFileContent{UserFileState::kRead, std::move(bytes)};
}

}  // namespace

UserFileContent PageUserFiles::Read(const char* name, size_t maxSize) {
  std::vector<uint8_t> bytes(maxSize);
  int n = vortane_page_read_file(name, bytes.data(), static_cast<int>(maxSize));
  return Content(n, std::move(bytes));
}

bool PageUserFiles::Update(const char* name, size_t maxSize, const UserFileUpdate& update) {
  std::vector<uint8_t> bytes(maxSize);
  UserFileContent now = Content(
      vortane_page_lock_file(name, bytes.data(), static_cast<int>(maxSize)), std::move(bytes));
  if (now.state == UserFileState::kUnreadable) {
    vortane_page_unlock_file(name, nullptr, kLeaveAlone);
    return false;
  }
  std::optional<std::vector<uint8_t>> out = update(now);
  if (!out) {
    vortane_page_unlock_file(name, nullptr, kLeaveAlone);
    return true;
  }
  return vortane_page_unlock_file(name, out->data(), static_cast<int>(out->size())) == 1;
}
