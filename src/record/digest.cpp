/*
 * Hashes a file in 64 KB blocks and spells the digest out as hex, high digit of each byte first.
 */
#include "record/digest.h"

#include <nettle/sha2.h>

#include <cstdio>

#include "platform/safe_open.h"

namespace rec {

std::string FileSha256(const std::string& path, std::string* why) {
  std::FILE* file = OpenRegularFile(path.c_str(), 0, why);
  if (file == nullptr) return {};
  sha256_ctx ctx;
  sha256_init(&ctx);
  uint8_t block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) sha256_update(&ctx, n, block);
  // A failed read ends the loop just as the end of the file does; unchecked, part of a file would
  // get a digest.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *why = "cannot read";
    return {};
  }
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace rec
