// Opening files a player can replace: the high-score table, the settings, recordings. A FIFO or
// a device in their place must not block the program, and a huge file must not be read whole;
// what a warning quotes of such a file must stay short and harmless on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// A descriptor open for reading on path, only if it is a regular file no larger than maxSize
// bytes (0: any size). It is opened without blocking, then checked, so a FIFO never waits for a
// writer. -1 on failure, with *why saying what is wrong ("not a regular file", "larger than 65536
// bytes (1073741824)", or the system's reason); errno is left as the failure set it.
int OpenRegularFd(const char* path, uint64_t maxSize, std::string* why);
// The same as a stream ("rb").
std::FILE* OpenRegularFile(const char* path, uint64_t maxSize, std::string* why);

// At most maxChars characters of text for a message, in double quotes: control bytes, quotes,
// backslashes and bytes above 126 as \xNN, and "..." after the quote when the text was cut.
std::string QuoteForMessage(std::string_view text, size_t maxChars = 40);
