/*
 * Keeps the process-wide file locations and works out candidate folders from the environment, the
 * running executable's path and the build-time layout. A folder that cannot be determined comes
 * back as an empty string, which the search list leaves out. Building that list changes no state:
 * lookups use it only once it is passed to SetFileLocations.
 */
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

// Refers to the one live record, so a reference kept across SetFileLocations shows the new values.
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
  // readlink writes no terminating zero, so one byte is held back for it.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return "";
  *slash = '\0';
  return path;
}

namespace {

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TrimSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string InstalledDataDir(const std::string& exeDir, const InstallLayout& layout) {
  if (!layout.dataDir.empty() && layout.dataDir[0] == '/') return TrimSlashes(layout.dataDir);
  std::string bin = TrimSlashes(layout.binDir);
  // The leading slash makes the match cover a whole folder name: "bin" matches "/opt/v/bin" but
  // not "/opt/v/sbin". With dataDir "share/v" the first gives "/opt/v/share/v".
  bin.insert(bin.begin(), '/');  // appended, not "/" + ...: GCC 12 warns of a false overlap
  std::string exe = TrimSlashes(exeDir);
  if (!layout.binDir.empty() && layout.binDir[0] != '/' && exe.size() >= bin.size() &&
      exe.compare(exe.size() - bin.size(), bin.size(), bin) == 0) {
    std::string prefix = exe.substr(0, exe.size() - bin.size());
    // A program in "/bin" leaves an empty prefix; "/" keeps the result absolute.
    return Join(prefix.empty() ? "/" : prefix, layout.dataDir.c_str());
  }
  if (layout.prefix.empty() || layout.prefix[0] != '/') return "";
  return Join(TrimSlashes(layout.prefix), layout.dataDir.c_str());
}

std::vector<std::string> XdgDataDirs() {
  const char* value = std::getenv("XDG_DATA_DIRS");
  std::string list = value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
  std::vector<std::string> dirs;
  // An end without a colon counts as list.size(), so the last entry is taken and start then passes
  // the size, ending the loop. "/a::/b" gives two folders, as the empty piece is dropped.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    // Relative entries are invalid and ignored, as for the user's own folders.
    if (!dir.empty() && dir[0] == '/') dirs.push_back(Join(TrimSlashes(dir), "vortane"));
    start = end + 1;
  }
  return dirs;
}

std::vector<std::string> DataSearchDirs(const std::string& chosen, const std::string& cwd,
                                        const InstallLayout& layout) {
  std::vector<std::string> dirs;
  // The first mention of a folder keeps its place, and "/data/" counts as the same folder as
  // "/data". The comparison is on text alone, so links are not resolved.
  auto add = [&](const std::string& dir, bool mustExist) {
    if (dir.empty() || (mustExist && !IsDir(dir))) return;
    for (const std::string& d : dirs) {
      if (TrimSlashes(d) == TrimSlashes(dir)) return;
    }
    dirs.push_back(dir);
  };
  add(chosen, false);
  add(cwd, false);
  add(InstalledDataDir(ExecutableDir(), layout), true);
  for (const std::string& dir : XdgDataDirs()) add(dir, true);
  return dirs;
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  // Parents are made first by recursion, which stops at a folder that exists, at the root slash or
  // at a name without a slash.
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  // EEXIST counts as success because another process may make the folder after the stat above.
  return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}
