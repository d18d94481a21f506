// Files for tests: a folder of the test's own under the temporary folder, removed when done,
// and whole-file reads and writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder named after the running test, under $TMPDIR (or /tmp); it and all it holds go
// when the object does.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The folder becomes the current directory for the object's life.
class ScratchDir : public TempDir {
 public:
  ScratchDir();
  ~ScratchDir();

 private:
  std::filesystem::path old_;
};

// False when the file cannot be written whole.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Empty when the file cannot be read.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace testsupport
