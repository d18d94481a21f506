/*
 * Hands the game read-only files as small integer handles, each standing for a slot in one
 * process-wide table of POSIX descriptors. An open looks the name up through the configured data
 * folders, opens the match and fills a free slot. Reading, seeking and closing turn the handle
 * back into its slot and fail when that slot is not open. Both read calls share one loop, which
 * first lets the device inject a failure.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device/faults.h"
#include "platform/internal.h"
#include "platform/locations.h"
#include "platform/safe_open.h"

namespace {

// An fd of -1 marks a free slot. A closed file keeps its slot in the table, because erasing it
// would shift the handles of the files after it.
struct OpenRec {
  int fd = -1;
  std::string name;  // as the game gave it, for injected read failures
};

// HFILE n is slot n - kFirst; small numbers that no one mistakes for "no file".
constexpr HFILE kFirst = 3;

std::vector<OpenRec>& Table() {
  static auto* table = new std::vector<OpenRec>;  // never destroyed
  return *table;
}

// Handle 5 is slot 2. The first test also stops HFILE_ERROR before the cast could turn a negative
// number into a huge index. The pointer holds only until the next open, which may grow the table
// and move its records.
OpenRec* Rec(HFILE f) {
  if (f < kFirst) return nullptr;
  size_t i = static_cast<size_t>(f - kFirst);
  if (i >= Table().size() || Table()[i].fd < 0) return nullptr;
  return &Table()[i];
}

bool IsRegular(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FileOpenedFn FileOpened = nullptr;

namespace {

// Takes the lowest free slot, so numbers are reused: with handles 3 and 4 open, closing 3 makes
// the next open return 3 again.
HFILE OpenForReading(const char* name, std::string* found) {
  char path[4096];
  if (!PlatformFindFile(name, path, sizeof(path))) return HFILE_ERROR;
  // The lookup saw a regular file; what is opened must be one too, and never block.
  int fd = OpenRegularFd(path, 0, nullptr);
  if (fd < 0) return HFILE_ERROR;
  if (found != nullptr) *found = path;
  // Called before a slot is chosen, so a callback that opens files itself cannot take the slot
  // picked below.
  if (FileOpened != nullptr) FileOpened(name, path);
  auto& t = Table();
  size_t i = 0;
  while (i < t.size() && t[i].fd >= 0) ++i;
  if (i == t.size()) t.emplace_back();
  t[i].fd = fd;
  t[i].name = name;
  return static_cast<HFILE>(i) + kFirst;
}

// -1 on failure.
int64_t ReadAll(OpenRec* r, void* buffer, size_t count) {
  // Asked once per call and before any byte is read, so an injected failure leaves the file
  // position alone.
  FaultSource* faults = platform::Dev().Faults();
  if (faults && faults->TakeReadFailure(r->name.c_str())) return -1;
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // A single read may return less than asked, so it repeats until count is reached or the file
  // ends. With 30 bytes left and 100 asked, the result is 30.
  while (done < count) {
    ssize_t n = ::read(r->fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

namespace platform {

void ResetFiles() {
  for (auto& r : Table()) {
    if (r.fd >= 0) ::close(r.fd);
  }
  Table().clear();
}

}  // namespace platform

namespace {

// name as written, or the same name in any case in its folder.
bool FindAsWritten(const char* name, char* path, size_t pathSize) {
  size_t len = std::strlen(name);
  if (IsRegular(name)) {
    if (len + 1 > pathSize) return false;
    std::memcpy(path, name, len + 1);
    return true;
  }
  // Not there as written: the same name in any case, in the same folder.
  const char* slash = std::strrchr(name, '/');
  // The slash stays in dir, so "maps/a.dat" splits into "maps/" and "a.dat" and the parts join
  // again directly. Only the last part is matched in any case.
  std::string dir =
      slash != nullptr ? std::string(name, static_cast<size_t>(slash - name + 1)) : "";
  const char* base = slash != nullptr ? slash + 1 : name;
  if (base[0] == '\0') return false;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  // The folder is read in no fixed order, so the smallest name in byte order wins: "MAP.DAT" over
  // "Map.dat".
  std::string best;
  while (struct dirent* e = ::readdir(d)) {
    if (strcasecmp(e->d_name, base) != 0) continue;
    std::string candidate = dir + e->d_name;
    if (!IsRegular(candidate.c_str())) continue;
    // Several spellings: the same one every time.
    if (best.empty() || candidate < best) best = candidate;
  }
  ::closedir(d);
  if (best.empty() || best.size() + 1 > pathSize) return false;
  std::memcpy(path, best.c_str(), best.size() + 1);
  return true;
}

}  // namespace

bool PlatformFindFile(const char* name, char* path, size_t pathSize) {
  if (name == nullptr || name[0] == '\0' || path == nullptr || pathSize == 0) return false;
  const FileLocations& at = CurrentFileLocations();
  if (at.dataDirs.empty() || name[0] == '/') return FindAsWritten(name, path, pathSize);
  std::string searched;
  for (const std::string& dir : at.dataDirs) {
    std::string full = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
    // Both spellings are tried in one folder before the next, so a match in another case in an
    // earlier folder beats an exact one in a later folder.
    if (FindAsWritten(full.c_str(), path, pathSize)) return true;
    searched += (searched.empty() ? "" : ", ") + dir;
  }
  if (at.report) std::fprintf(stderr, "vortane: cannot find %s in %s\n", name, searched.c_str());
  return false;
}

HFILE OpenFile(const char* name, OFSTRUCT* info, UINT style) {
  if (info != nullptr) {
    std::memset(info, 0, sizeof(*info));
    // The record is 136 bytes (8 of fields and 128 of path), which fits in a BYTE.
    info->cBytes = static_cast<BYTE>(sizeof(*info));
  }
  if (name == nullptr || (style & (OF_WRITE | OF_READWRITE)) != 0) {
    if (info != nullptr) info->nErrCode = 5;  // access denied
    return HFILE_ERROR;
  }
  std::string found;
  HFILE f = OpenForReading(name, &found);
  if (f == HFILE_ERROR) {
    if (info != nullptr) info->nErrCode = 2;  // not found
    return HFILE_ERROR;
  }
  if (info != nullptr) {
    // Copies at most 127 characters; the memset above supplies the final zero when a longer path
    // is cut.
    std::strncpy(info->szPathName, found.c_str(), OFS_MAXPATHNAME - 1);
  }
  // The 1 returned here only says the file exists. It is below kFirst, so Rec refuses it as a
  // handle.
  if ((style & OF_EXIST) != 0) {
    _lclose(f);
    return 1;
  }
  return f;
}

HFILE _lopen(const char* name, int mode) {
  if (name == nullptr || (static_cast<UINT>(mode) & (OF_WRITE | OF_READWRITE)) != 0) {
    return HFILE_ERROR;
  }
  return OpenForReading(name, nullptr);
}

UINT _lread(HFILE file, void* buffer, UINT count) {
  OpenRec* r = Rec(file);
  if (r == nullptr || (buffer == nullptr && count > 0)) return static_cast<UINT>(HFILE_ERROR);
  int64_t n = ReadAll(r, buffer, count);
  return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  OpenRec* r = Rec(file);
  if (r == nullptr) return HFILE_ERROR;
  int whence = origin == FILE_BEGIN     ? SEEK_SET
               : origin == FILE_CURRENT ? SEEK_CUR
               : origin == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) return HFILE_ERROR;
  off_t at = ::lseek(r->fd, offset, whence);
  // A larger position does not fit in a LONG, so it is reported as an error.
  if (at < 0 || at > 0x7FFFFFFF) return HFILE_ERROR;
  return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
  OpenRec* r = Rec(file);
  if (r == nullptr) return HFILE_ERROR;
  ::close(r->fd);
  r->fd = -1;
  r->name.clear();
  return 0;
}

BOOL ReadFile(HFILE file, void* buffer, DWORD count, DWORD* read, void* /*overlapped*/) {
  // Cleared first, so each failure return below leaves a count of 0. The end of the file is a
  // success with 0 bytes.
  if (read != nullptr) *read = 0;
  OpenRec* r = Rec(file);
  if (r == nullptr || (buffer == nullptr && count > 0)) return FALSE;
  int64_t n = ReadAll(r, buffer, count);
  if (n < 0) return FALSE;
  if (read != nullptr) *read = static_cast<DWORD>(n);
  return TRUE;
}

void ReportDamagedFile(const char* name, const char* what) {
  if (name == nullptr || !CurrentFileLocations().report) return;
  char path[4096];
  const char* shown = PlatformFindFile(name, path, sizeof(path)) ? path : name;
  std::fprintf(stderr, "vortane: %s is damaged: %s\n", shown, what);
}
