// The game's own files (the high-score table). Each is read whole, and replaced under a lock by
// what an update makes of the file as it is at that moment, so that two games running at once
// never lose each other's entries. A file that exists but cannot be read is never replaced.
// Every access goes through one UserFileIo: the disk's, or one that stands in front of it (the
// recorder writes down what each access found, a playback gives that back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

enum class UserFileState { kMissing, kUnreadable, kRead };

struct UserFileContent {
  UserFileState state = UserFileState::kMissing;
  std::vector<uint8_t> bytes;  // kRead: the file's first bytes, at most the size asked for

  bool operator==(const UserFileContent&) const = default;
};

// Given the file as it is under the lock, the bytes to write, or nullopt to leave it alone.
using UserFileUpdate = std::function<std::optional<std::vector<uint8_t>>(const UserFileContent&)>;

class UserFileIo {
 public:
  virtual ~UserFileIo() = default;
  // The user's copy of name, or where there is none yet, the one beside the data files.
  virtual UserFileContent Read(const char* name, size_t maxSize) = 0;
  // Locks name, reads it as Read does, and writes what update returns in its place. Not called
  // for a file that cannot be read. True when the file is as update wanted it.
  virtual bool Update(const char* name, size_t maxSize, const UserFileUpdate& update) = 0;
};

// The real files, in CurrentFileLocations()'s folders: the save goes to a temporary file beside
// the file's final target (a symlink is followed and stays), is flushed to disk and renamed over
// it, under an advisory lock (flock) on the target's folder. Problems are told on stderr when
// the locations ask for reports, each unreadable file once.
UserFileIo& DiskUserFiles();
// nullptr: the disk again.
void SetUserFileIo(UserFileIo* io);
UserFileIo& CurrentUserFileIo();

UserFileContent ReadUserFile(const char* name, size_t maxSize);
bool UpdateUserFile(const char* name, size_t maxSize, const UserFileUpdate& update);

// For the recorder until it reads through ReadUserFile: the file as a stream, nullptr if it
// cannot be opened.
std::FILE* OpenUserFile(const char* name);
// Replaces name whole with the bytes given, whatever it holds (unless it cannot be read).
bool SaveUserFile(const char* name, const void* data, size_t size);
