#include "platform/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "platform/internal.h"
#include "platform/locations.h"
#include "platform/safe_open.h"

namespace {

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || name[0] == '/') return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Report(const std::string& text) {
  if (CurrentFileLocations().report) std::fprintf(stderr, "vortane: %s\n", text.c_str());
}

std::set<std::string>& Told() {
  static auto* told = new std::set<std::string>;  // never destroyed
  return *told;
}

// An unreadable table is looked at each time the table is shown: say each problem once.
void ReportOnce(const std::string& text) {
  if (Told().insert(text).second) Report(text);
}

// The file a chain of symlinks ends at (the path itself when it is none), so that a save
// replaces the player's real table and keeps the link.
std::string FinalTarget(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0) return at;
    target.resize(static_cast<size_t>(n));
    at = target[0] == '/' ? target : Join(DirName(at), target);
  }
  return at;  // a loop: the rename will fail and say so
}

// name.<digits>.tmp -> the digits as a pid, else 0.
pid_t TempOwner(const char* entry, const std::string& name) {
  size_t n = name.size();
  if (std::strncmp(entry, name.c_str(), n) != 0 || entry[n] != '.') return 0;
  const char* digits = entry + n + 1;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || std::strcmp(end, ".tmp") != 0 || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// Temporary files of saves that died half-way: their processes are gone.
void RemoveStaleTemps(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = ::readdir(d)) {
    pid_t owner = TempOwner(e->d_name, name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    ::unlink(Join(dir, e->d_name).c_str());
  }
  ::closedir(d);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// One file: missing (ENOENT), unreadable (anything else that fails), or its first bytes.
UserFileContent ReadPath(const std::string& path, size_t maxSize, int* error) {
  UserFileContent content;
  std::string why;
  int fd = OpenRegularFd(path.c_str(), 0, &why);
  *error = fd < 0 ? errno : 0;
  if (fd < 0) {
    content.state = errno == ENOENT ? UserFileState::kMissing : UserFileState::kUnreadable;
    if (content.state == UserFileState::kUnreadable) {
      ReportOnce("cannot read " + path + ": " + why +
                 "; it is kept as it is, and the built-in table is used");
    }
    return content;
  }
  content.state = UserFileState::kRead;
  content.bytes.resize(maxSize);
  size_t got = 0;
  while (got < maxSize) {
    ssize_t n = ::read(fd, content.bytes.data() + got, maxSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      ReportOnce("cannot read " + path + ": " + std::strerror(errno) +
                 "; it is kept as it is, and the built-in table is used");
      content = UserFileContent{UserFileState::kUnreadable, {}};
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (content.state == UserFileState::kRead) content.bytes.resize(got);
  ::close(fd);
  return content;
}

// Holds an advisory lock on the table's folder while it lives (a lock file would be one more
// file left in the player's folder). A game that holds it only
// saves, which takes milliseconds; one that is stopped is waited for no longer than two seconds.
class SaveLock {
 public:
  explicit SaveLock(const std::string& path) {
    fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      // No locks on this file system: go on as before locks existed.
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      if (std::chrono::steady_clock::now() > until) {
        Report("another game holds " + path + " for more than 2 s; saving all the same");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  int fd_ = -1;
};

bool WriteReplacing(const std::string& target, const std::vector<uint8_t>& bytes) {
  std::string dir = DirName(target);
  RemoveStaleTemps(dir, BaseName(target));
  std::string temp = target + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Report("cannot save " + target + ": " + std::strerror(errno));
    return false;
  }
  bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temp.c_str(), target.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    Report("cannot save " + target + ": " + std::strerror(error));
    return false;
  }
  // The rename itself is on disk only once the folder is.
  int folder = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

class Disk : public UserFileIo {
 public:
  UserFileContent Read(const char* name, size_t maxSize) override {
    const FileLocations& at = CurrentFileLocations();
    int error = 0;
    UserFileContent content = ReadPath(Join(at.userDir, name), maxSize, &error);
    if (content.state != UserFileState::kMissing || at.userDir.empty()) return content;
    // Not saved here yet: an older copy beside the data files.
    for (const std::string& dir : at.dataDirs) {
      std::string path = Join(dir, name);
      content = ReadPath(path, maxSize, &error);
      if (content.state == UserFileState::kMissing) continue;
      if (content.state == UserFileState::kRead) {
        ReportOnce("reading " + path + "; it will be saved to " + at.userDir);
      }
      return content;
    }
    return content;
  }

  bool Update(const char* name, size_t maxSize, const UserFileUpdate& update) override {
    const std::string& dir = CurrentFileLocations().userDir;
    std::string path = Join(dir, name);
    if (!MakeDirs(dir)) {
      Report("cannot save " + path + ": cannot make the folder " + dir + ": " +
             std::strerror(errno));
      return false;
    }
    std::string target = FinalTarget(path);
    if (!MakeDirs(DirName(target))) {
      Report("cannot save " + target + ": cannot make its folder: " + std::strerror(errno));
      return false;
    }
    SaveLock lock(DirName(target));
    UserFileContent now = Read(name, maxSize);
    if (now.state == UserFileState::kUnreadable) {
      Report("not saving " + target + ": it exists but cannot be read, and is kept as it is");
      return false;
    }
    std::optional<std::vector<uint8_t>> bytes = update(now);
    return !bytes || WriteReplacing(target, *bytes);
  }
};

UserFileIo* installed = nullptr;

}  // namespace

namespace platform {

void ResetUserFiles() {
  Told().clear();
}

}  // namespace platform

UserFileIo& DiskUserFiles() {
  static auto* disk = new Disk;  // never destroyed
  return *disk;
}

void SetUserFileIo(UserFileIo* io) {
  installed = io;
}

UserFileIo& CurrentUserFileIo() {
  return installed != nullptr ? *installed : DiskUserFiles();
}

UserFileContent ReadUserFile(const char* name, size_t maxSize) {
  return CurrentUserFileIo().Read(name, maxSize);
}

bool UpdateUserFile(const char* name, size_t maxSize, const UserFileUpdate& update) {
  return CurrentUserFileIo().Update(name, maxSize, update);
}

std::FILE* OpenUserFile(const char* name) {
  const FileLocations& at = CurrentFileLocations();
  std::FILE* file = OpenRegularFile(Join(at.userDir, name).c_str(), 0, nullptr);
  if (file != nullptr || at.userDir.empty() || errno != ENOENT) return file;
  for (const std::string& dir : at.dataDirs) {
    file = OpenRegularFile(Join(dir, name).c_str(), 0, nullptr);
    if (file != nullptr || errno != ENOENT) return file;
  }
  return nullptr;
}

bool SaveUserFile(const char* name, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> bytes(p, p + size);
  return UpdateUserFile(name, size, [&](const UserFileContent&) { return bytes; });
}
