/*
 * Gives tests a scratch folder of their own and simple whole-file reading and writing. TempDir
 * creates the folder and deletes it again, and ScratchDir also makes it the current directory for
 * its lifetime.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

namespace {

std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                     : std::string("setup");
  // A slash would name a subfolder that does not exist, and mkdtemp would fail.
  for (char& c : name) {
    if (c == '/') c = '_';  // parameterised names
  }
  return name;
}

}  // namespace

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
  std::string pattern = (base / ("vortane-" + TestName() + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name. On failure path_ stays
  // empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a folder like " << pattern;
    return;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // With an error code remove_all reports failure without throwing filesystem errors out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScratchDir::ScratchDir() : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(Path());
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(old_);
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(f) == 0 && whole;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
