/*
 * Opens regular files within a size limit and turns text into a short printable quote for
 * messages. The checks look at the open descriptor, not the path, so they hold for the very file
 * that is read even if the path is replaced meanwhile.
 */
#include "platform/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenRegularFd(const char* path, uint64_t maxSize, std::string* why) {
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (why != nullptr) *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  std::string reason;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
    reason = std::strerror(error);
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
  } else if (maxSize > 0 && static_cast<uint64_t>(st.st_size) > maxSize) {
    error = EFBIG;
    reason = "larger than " + std::to_string(maxSize) + " bytes (" +
             std::to_string(static_cast<long long>(st.st_size)) + ")";
  }
  if (error != 0) {
    ::close(fd);
    if (why != nullptr) *why = reason;
    // Restored after close, which may change errno; callers tell a missing file from other
    // failures by it.
    errno = error;
    return -1;
  }
  // Reads from here on may wait for the disk like any other file's.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFile(const char* path, uint64_t maxSize, std::string* why) {
  int fd = OpenRegularFd(path, maxSize, why);
  if (fd < 0) return nullptr;
  // On success the stream owns the descriptor, and fclose closes both.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    int error = errno;
    if (why != nullptr) *why = std::strerror(error);
    ::close(fd);
    errno = error;
  }
  return file;
}

std::string QuoteForMessage(std::string_view text, size_t maxChars) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // The limit counts input bytes, and an escaped byte takes four characters: a newline becomes
  // \x0a.
  size_t n = text.size() < maxChars ? text.size() : maxChars;
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (n < text.size()) out += "...";
  return out;
}
