/*
 * Writes a page of palette indices as an RGB PNG under a name that is not yet taken, and works out
 * the folder such files go to. ScreenshotDir asks the environment first, then FromUserDirs, then
 * falls back to a folder under the home. SaveScreenshot makes the folder, claims a file, converts
 * the page row by row through the palette and removes the file again if writing fails.
 */
#include "desktop/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "platform/locations.h"

namespace {

// "$HOME/Pictures" as user-dirs.dirs writes it, with $HOME expanded; empty when not there.
std::string FromUserDirs(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base = config != nullptr && config[0] == '/' ? config : home + "/.config";
  std::ifstream in(base + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    // An empty line fails the first test, so back() is not called on it. For a line that is just
    // the key, its own quote passes the second test, and the value comes out empty and is passed
    // over.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

}  // namespace

std::string ScreenshotDir() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures != nullptr && pictures[0] == '/') return std::string(pictures) + "/vortane";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  std::string dir = FromUserDirs(home);
  return (dir.empty() ? std::string(home) + "/Pictures" : dir) + "/vortane";
}

bool SaveScreenshot(const std::string& dir, const uint8_t* page, int width, int height, int pitch,
                    const PALETTEENTRY* palette, std::string* path, std::string* error) {
  if (!MakeDirs(dir)) {
    *error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // A new name each time: two in one second get -2, -3, ...
  int fd = -1;
  for (int n = 1; fd < 0 && n < 100; ++n) {
    *path = dir + "/vortane-" + stamp;
    if (n > 1) *path += '-' + std::to_string(n);
    *path += ".png";
    // O_EXCL fails with EEXIST when the name is taken, so an earlier picture is not overwritten
    // and the next number is tried. Other errors would repeat, so they end the loop.
    fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = "cannot write " + *path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* out = fdopen(fd, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = out != nullptr && info != nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // libpng reports an error by jumping back here with a non-zero value, which leads to the else
  // branch. row is made before this point so that the jump skips no destructor.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = page + static_cast<ptrdiff_t>(y) * pitch;
      for (int x = 0; x < width; ++x) {
        // A byte of the page can be any index, so the palette needs 256 entries.
        const PALETTEENTRY& c = palette[src[x]];
        row[3 * x] = c.peRed;
        row[3 * x + 1] = c.peGreen;
        row[3 * x + 2] = c.peBlue;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  if (out != nullptr) {
    // fclose flushes the last bytes, so its result counts, and it stands first so that it runs
    // even when ok is false. It closes fd too; without a stream fd is closed by hand.
    ok = std::fclose(out) == 0 && ok;
  } else {
    close(fd);
  }
  if (!ok) {
    unlink(path->c_str());
    *error = "cannot write " + *path;
    return false;
  }
  return true;
}
