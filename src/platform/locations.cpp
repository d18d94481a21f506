#include "platform/locations.h"

#include <fcntl.h>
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

std::string Join(const std::string& dir, const char* name) {
  if (dir.empty() || name[0] == '/') return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string XdgDir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // Relative values are invalid and ignored.
  if (value != nullptr && value[0] == '/') return Join(value, "vortane");
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return Join(Join(home, fallback), "vortane");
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
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}
