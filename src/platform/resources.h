// The program's embedded resources: bitmaps (packed DIBs) and WAVE sounds, registered by the
// generated sources at start-up (or by tests) and found by name and type (case-insensitive).
// They outlive device changes; ClearResources empties the registry.
#pragma once

#include <cstddef>

#include "platform/types.h"

#define RT_BITMAP MAKEINTRESOURCEA(2)
// Sounds use the type text "WAVE".

// The bytes are copied; registering a name and type again replaces the earlier resource.
void RegisterResource(const char* name, const char* type, const void* data, size_t size);
void ClearResources();

// Any module handle (there is only the program): the registry.
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
