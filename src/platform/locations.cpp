/*
 * Decides which folders files are read from and written to, and saves the game's own files so that
 * the old copy survives a failed write. One shared FileLocations value, set through
 * SetFileLocations, steers the lookups, the saves and the reports on stderr. The folder helpers
 * only compute paths from the environment and the running executable; they do not change that
 * value, so a caller has to put their results into it.
 */
#include "platform/locations.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

FileLocations& Locations() {
  static auto* locations = new FileLocations;  // never destroyed
  return *locations;
}

// An absolute name ignores dir, and an empty dir leaves the name relative to the current folder.
std::string Join(const std::string& dir, const char* name) {
  if (dir.empty() || name[0] == '/') return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// With HOME=/home/me and the variable unset, the fallback .local/share gives
// /home/me/.local/share/vortane.
std::string XdgDir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // Relative values are invalid and ignored.
  if (value != nullptr && value[0] == '/') return Join(value, "vortane");
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return Join(Join(home, fallback), "vortane");
}

void Report(const std::string& text) {
  if (Locations().report) std::fprintf(stderr, "vortane: %s\n", text.c_str());
}

// name.<digits>.tmp -> the digits as a pid, else 0.
pid_t TempOwner(const char* entry, const std::string& name) {
  // For the name high.scr, high.scr.412.tmp gives 412; high.scr.tmp has no digits and
  // high.scr.412.bak has the wrong ending, so both give 0.
  size_t n = name.size();
  if (std::strncmp(entry, name.c_str(), n) != 0 || entry[n] != '.') return 0;
  const char* digits = entry + n + 1;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || std::strcmp(end, ".tmp") != 0 || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// Temporary files of saves that died half-way: their processes are gone.
void RemoveStaleTemps(const std::string& dir, const char* name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = ::readdir(d)) {
    pid_t owner = TempOwner(e->d_name, name);
    if (owner == 0 || owner == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves it is
    // gone; EPERM means it runs under another user, and its save may still be going on.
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

}  // namespace

void SetFileLocations(const FileLocations& locations) {
  Locations() = locations;
}

const FileLocations& CurrentFileLocations() {
  return Locations();
}

std::string UserDataDir() {
  return XdgDir("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigDir() {
  return XdgDir("XDG_CONFIG_HOME", ".config");
}

std::string ExecutableDir() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return "";
  *slash = '\0';
  return path;
}

std::string InstalledDataDir() {
  std::string bin = ExecutableDir();
  size_t slash = bin.rfind('/');
  // /usr/bin leads to /usr/share/vortane; /usr/local/games does not end in /bin and gives an empty
  // string.
  if (slash == std::string::npos || bin.compare(slash, std::string::npos, "/bin") != 0) return "";
  std::string dir = bin.substr(0, slash) + "/share/vortane";
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : "";
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  // Parents come first: a/b/c makes a, then a/b, then itself. The test slash > 0 stops the
  // recursion at the root.
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

std::FILE* OpenUserFile(const char* name) {
  const FileLocations& at = Locations();
  std::FILE* file = std::fopen(Join(at.userDir, name).c_str(), "rb");
  // Only a missing file leads to the older copies. Another error, such as denied access, returns
  // nullptr, so an old table does not silently stand in for the saved one.
  if (file != nullptr || at.userDir.empty() || errno != ENOENT) return file;
  // Not saved here yet: an older copy beside the data files.
  for (const std::string& dir : at.dataDirs) {
    std::string path = Join(dir, name);
    file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
      static bool told = false;  // the table is read again each time it is shown
      if (!told) Report("reading " + path + "; it will be saved to " + at.userDir);
      told = true;
      return file;
    }
  }
  return nullptr;
}

bool SaveUserFile(const char* name, const void* data, size_t size) {
  const std::string& dir = Locations().userDir;
  std::string path = Join(dir, name);
  if (!MakeDirs(dir)) {
    Report("cannot save " + path + ": cannot make the folder " + dir + ": " + std::strerror(errno));
    return false;
  }
  RemoveStaleTemps(dir, name);
  // It lies in the same folder as the target, so the rename stays in one file system and replaces
  // the old file in one step.
  std::string temp = path + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Report("cannot save " + path + ": " + std::strerror(errno));
    return false;
  }
  bool written = WriteAll(fd, data, size) && ::fsync(fd) == 0;
  // Kept now because close and unlink may overwrite errno. A close error counts only when the
  // writing had succeeded, so the first cause is the one reported.
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    Report("cannot save " + path + ": " + std::strerror(error));
    return false;
  }
  // The rename itself is on disk only once the folder is.
  int folder = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a folder that cannot be opened does not turn the
  // save into a failure.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}
