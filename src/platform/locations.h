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
// <prefix>/share/vortane for the executable at <prefix>/bin, or empty.
std::string InstalledDataDir();
// The folder that holds the running executable, or empty.
std::string ExecutableDir();

// Makes dir and its missing parents; false when it cannot be made.
bool MakeDirs(const std::string& dir);
