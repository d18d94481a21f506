// The game's own files in a recording: the recorder writes down what each read and each save
// found and whether the save succeeded; a playback gives the same back and never touches the
// disk, so a game whose save failed (a full disk, a read-only folder) plays back exactly.
#pragma once

#include "platform/user_files.h"
#include "record/format.h"

namespace rec {

class RecordingFiles : public UserFileIo {
 public:
  RecordingFiles(UserFileIo& disk, RecordingWriter& writer) : disk_(disk), writer_(writer) {}
  UserFileContent Read(const char* name, size_t maxSize) override;
  bool Update(const char* name, size_t maxSize, const UserFileUpdate& update) override;

 private:
  UserFileIo& disk_;
  RecordingWriter& writer_;
};

class PlaybackFiles : public UserFileIo {
 public:
  explicit PlaybackFiles(const Recording& recording) : rec_(recording) {}
  UserFileContent Read(const char* name, size_t maxSize) override;
  bool Update(const char* name, size_t maxSize, const UserFileUpdate& update) override;
  // The game read or saved otherwise than recorded: what it did, or empty.
  const std::string& Mismatch() const { return mismatch_; }
  // Every recorded access has been made.
  bool AllMade() const { return next_ >= rec_.Files.size(); }

 private:
  const FileAccess* Next(bool save, const char* name);

  const Recording& rec_;
  size_t next_ = 0;
  std::string mismatch_;
};

}  // namespace rec
