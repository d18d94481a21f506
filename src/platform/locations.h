// Where the files live. By default every name is taken in the current folder (the replay tool
// and the tests). The real program searches several folders for the data files and keeps the
// files the game writes in the user's own folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/user_files.h"  // the game's own files, kept in userDir

struct FileLocations {
  // Searched in order for each data file; empty: the current folder only.
  std::vector<std::string> dataDirs;
  // Where the game's own files go (created when needed); empty: the current folder.
  std::string userDir;
  // Each failed lookup and failed save is told on stderr.
  bool report = false;
};

void SetFileLocations(const FileLocations& locations);
const FileLocations& CurrentFileLocations();

// The user's folders for this program: $XDG_DATA_HOME/vortane and $XDG_CONFIG_HOME/vortane
// (~/.local/share/vortane and ~/.config/vortane); empty when neither the variable nor HOME
// gives an absolute path.
std::string UserDataDir();
std::string UserConfigDir();
// Where an install puts things, as configured at build time: the prefix (absolute) and the
// program's and the data's folders (relative to the prefix, or absolute).
struct InstallLayout {
  std::string prefix;   // /usr/local
  std::string binDir;   // bin, games
  std::string dataDir;  // share/vortane, share/games/vortane
};
// The install's data folder for a program in exeDir: found from the program's own place when it
// sits in <somewhere>/<binDir>, so a moved install still finds its data; else <prefix>/<dataDir>.
std::string InstalledDataDir(const std::string& exeDir, const InstallLayout& layout);
// <each absolute folder of $XDG_DATA_DIRS>/vortane (/usr/local/share:/usr/share when unset).
std::vector<std::string> XdgDataDirs();
// Where the data files are looked for, in order: chosen (--data, when given), cwd, the
// install's data folder, then each $XDG_DATA_DIRS/vortane; the last two only when they exist,
// and no folder twice.
std::vector<std::string> DataSearchDirs(const std::string& chosen, const std::string& cwd,
                                        const InstallLayout& layout);
// The folder that holds the running executable, or empty.
std::string ExecutableDir();

// Makes dir and its missing parents; false when it cannot be made.
bool MakeDirs(const std::string& dir);
