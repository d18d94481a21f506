/*
 * Records the game's file accesses as they happen and later answers the same accesses from the
 * recording. Playback follows one cursor through the recorded list, so the order, the kind of
 * access and the name must all agree. The first disagreement is kept as text, and from then on
 * every access fails.
 */
#include "record/user_files.h"

namespace rec {

UserFileContent RecordingFiles::Read(const char* name, size_t maxSize) {
  UserFileContent c = disk_.Read(name, maxSize);
  FileAccess a;
  a.Name = name;
  a.Content = c;
  writer_.File(a);
  return c;
}

bool RecordingFiles::Update(const char* name, size_t maxSize, const UserFileUpdate& update) {
  FileAccess a;
  a.Save = true;
  a.Name = name;
  a.Asked = false;
  // The callback is wrapped to catch what the disk held before the game changes it. Asked stays
  // false if the disk never gets as far as calling it.
  a.Ok = disk_.Update(name, maxSize, [&](const UserFileContent& now) {
    a.Asked = true;
    a.Content = now;
    return update(now);
  });
  writer_.File(a);
  return a.Ok;
}

// Moves on only when an access matches. The pointer leads into the recording, which must outlive
// its use.
const FileAccess* PlaybackFiles::Next(bool save, const char* name) {
  if (!mismatch_.empty()) return nullptr;
  if (next_ < rec_.Files.size() && rec_.Files[next_].Save == save &&
      rec_.Files[next_].Name == name) {
    return &rec_.Files[next_++];
  }
  mismatch_ = std::string("the game ") + (save ? "saved " : "read ") + name + " where the " +
              "recorded game " +
              (next_ >= rec_.Files.size()
                   ? std::string("did not")
                   : (rec_.Files[next_].Save ? "saved " : "read ") + rec_.Files[next_].Name);
  return nullptr;
}

UserFileContent PlaybackFiles::Read(const char* name, size_t maxSize) {
  const FileAccess* a = Next(false, name);
  if (a == nullptr) return {};
  UserFileContent c = a->Content;
  if (c.bytes.size() > maxSize) c.bytes.resize(maxSize);
  return c;
}

bool PlaybackFiles::Update(const char* name, size_t maxSize, const UserFileUpdate& update) {
  const FileAccess* a = Next(true, name);
  if (a == nullptr) return false;
  // The game's callback runs only if it ran in the recording, since it may change the game's own
  // state.
  if (a->Asked) {
    UserFileContent c = a->Content;
    if (c.bytes.size() > maxSize) c.bytes.resize(maxSize);
    update(c);  // what it would write goes nowhere
  }
  return a->Ok;
}

}  // namespace rec
