// The game's own files in the browser: the page keeps them in IndexedDB, one tab writing at a
// time across every tab of the site (a Web Lock held from the read to the write), so that the
// game's merge of a table another tab saved meanwhile works as it does between two desktop
// games. Each access waits for the page's answer, the browser running on meanwhile.
#pragma once

#include "platform/user_files.h"

class PageUserFiles : public UserFileIo {
 public:
  UserFileContent Read(const char* name, size_t maxSize) override;
  bool Update(const char* name, size_t maxSize, const UserFileUpdate& update) override;
};
