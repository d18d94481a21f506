/*
 * Keeps named blocks of bytes in memory and serves them through the Windows resource calls.
 * RegisterResource fills one shared list; a caller then goes from FindResourceA to LoadResource to
 * LockResource, and the handle passed along is simply the address of the list's record.
 */
#include "platform/resources.h"

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

// A registered resource; HRSRC and HGLOBAL point at these.
struct HRSRC__ {
  std::string name;
  uintptr_t nameId;  // nonzero for a numbered name
  std::string type;
  uintptr_t typeId;
  std::vector<uint8_t> data;
};

namespace {

// The records are held by pointer, so their addresses, which callers keep as handles, stay the
// same when the list grows.
std::vector<std::unique_ptr<HRSRC__>>& Registry() {
  static auto* list = new std::vector<std::unique_ptr<HRSRC__>>;  // never destroyed
  return *list;
}

// Numbers match only numbers and text only text, ignoring case: the number 101 does not find a
// resource named "101".
bool Same(const char* want, const std::string& text, uintptr_t id) {
  if (IS_INTRESOURCE(want)) return id != 0 && reinterpret_cast<uintptr_t>(want) == id;
  return id == 0 && strcasecmp(want, text.c_str()) == 0;
}

// There is one program: whatever instance handle the caller holds means it.
bool OurModule(HMODULE) {
  return true;
}

// h is compared as an address and not read, so null or a foreign pointer gives nullptr.
HRSRC__* Known(const void* h) {
  for (auto& r : Registry()) {
    if (r.get() == h) return r.get();
  }
  return nullptr;
}

}  // namespace

void RegisterResource(const char* name, const char* type, const void* data, size_t size) {
  if (name == nullptr || type == nullptr || (data == nullptr && size > 0)) return;
  if (HRSRC r = FindResourceA(nullptr, name, type)) {
    // The record is reused, so handles to it stay valid, but an address from LockResource may not
    // survive the new data.
    r->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return;
  }
  auto r = std::make_unique<HRSRC__>();
  r->nameId = IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0;
  if (r->nameId == 0) r->name = name;
  r->typeId = IS_INTRESOURCE(type) ? reinterpret_cast<uintptr_t>(type) : 0;
  if (r->typeId == 0) r->type = type;
  r->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  Registry().push_back(std::move(r));
}

void ClearResources() {
  Registry().clear();
}

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  if (!OurModule(module) || name == nullptr || type == nullptr) return nullptr;
  for (auto& r : Registry()) {
    if (Same(name, r->name, r->nameId) && Same(type, r->type, r->typeId)) return r.get();
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!OurModule(module) || Known(resource) == nullptr) return nullptr;
  return resource;
}

void* LockResource(HGLOBAL data) {
  HRSRC__* r = Known(data);
  if (r == nullptr) return nullptr;
  // An empty resource still locks to a valid address.
  static uint8_t empty[4];
  // The address points into the record itself, not into a copy.
  return r->data.empty() ? empty : r->data.data();
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!OurModule(module)) return 0;
  HRSRC__* r = Known(resource);
  return r == nullptr ? 0 : static_cast<DWORD>(r->data.size());
}
