// Read-only files. A name that is not found as written is looked up case-insensitively in its
// folder (data files from other sources are often upper case). The headless device can make
// reads fail (the next N reads, or every read of a named file).
#pragma once

#include "platform/types.h"

constexpr HFILE HFILE_ERROR = -1;

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_EXIST = 0x4000;

// _llseek origins
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

constexpr int OFS_MAXPATHNAME = 128;
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  char szPathName[OFS_MAXPATHNAME];
};

// Only reading is supported; other modes give HFILE_ERROR. OF_EXIST opens, tests and closes.
HFILE OpenFile(const char* name, OFSTRUCT* info, UINT style);
HFILE _lopen(const char* name, int mode);
// Bytes read, or HFILE_ERROR (as UINT) on failure.
UINT _lread(HFILE file, void* buffer, UINT count);
// The new absolute position, or HFILE_ERROR.
LONG _llseek(HFILE file, LONG offset, int origin);
// 0, or HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);
// Nonzero on success with *read bytes (fewer at the end of the file, 0 past it); 0 on
// failure. Takes the HFILE from OpenFile/_lopen.
BOOL ReadFile(HFILE file, void* buffer, DWORD count, DWORD* read, void* overlapped);

// Told of each file the game opens for reading: the name it gave and the path it was found at
// (the recorder keeps a digest of each data file); nullptr: nobody is told.
using FileOpenedFn = void (*)(const char* name, const char* path);
extern FileOpenedFn FileOpened;

// Layer-internal: the path that opens `name` (as written, or the case-insensitive match in its
// folder); false when there is none.
bool PlatformFindFile(const char* name, char* path, size_t pathSize);
// A data file that was found but cannot be used: said on stderr, with the path it was read from
// and what is wrong, when failures are reported (the real program); the game's own box follows.
void ReportDamagedFile(const char* name, const char* what);
