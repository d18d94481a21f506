/*
 * Prepares a folder for a run, starts a child process in it and decodes what the child leaves on
 * disk into plain structs that tests can compare. RunReplay expects the folder that MakeRunDir
 * built, writes the script there and hands over to RunProcess, which returns only after the child
 * has ended or a wait has failed. The readers share no state: ReadBytes loads a whole file, the
 * BMP and WAV decoders parse it in memory, and pictures come out as top-down RGB for
 * DifferentPixels.
 */
#include "scenario_support.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace scenario {

namespace {

// Assembles a little-endian value byte by byte, so alignment and host byte order don't matter: 36
// 00 00 00 gives 54. The caller must make sure that at + 4 lies within the buffer.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
         (uint32_t{b[at + 3]} << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

fs::path MakeRunDir(const std::string& name, const std::set<std::string>& leaveOut) {
  // A whole-program run beside the one-test runs takes folders of its own.
  const char* runs = std::getenv("VORTANE_SCENARIO_RUNS");
  fs::path dir = fs::path(runs != nullptr ? runs : SCENARIO_RUNS_DIR) / name;
  // Removing the old folder first keeps dumps of an earlier run from passing for new ones. Links
  // are removed as links, so their targets survive.
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // The data files only: the program, previews and any saved high scores stay behind, so that
  // nothing a run writes touches the game folder.
  for (const auto& entry : fs::directory_iterator(VORTANE_GAME_DIR)) {
    std::string file = entry.path().filename().string();
    if (!entry.is_regular_file() || leaveOut.count(file)) continue;
    bool data = file.rfind("data", 0) == 0 && file.size() > 4 &&
                file.compare(file.size() - 4, 4, ".ruk") == 0;
    bool music = file.rfind("patt", 0) == 0;
    // The target is made absolute because a relative one would be resolved from the link's own
    // folder. To change a data file, a test must remove the link first; writing through it would
    // reach the game folder.
    if (data || music) fs::create_symlink(fs::absolute(entry.path()), dir / "data" / file);
  }
  return dir;
}

// Failures of the call itself use codes outside the signal range: -1000 when fork fails, -1001
// when waiting fails. A child that can't enter cwd exits with 126, and one that can't start the
// program with 127.
int RunProcess(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
               const fs::path& logFile, const std::vector<std::string>& env, int timeoutMs) {
  pid_t pid = fork();
  if (pid < 0) return -1000;
  if (pid == 0) {
    // The folder changes before the log is opened and the program started, so relative paths for
    // either are resolved from cwd. _exit leaves without running the parent's exit handlers or
    // flushing its copied buffers.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    // putenv keeps the pointer rather than a copy; the strings in env stay alive until execv
    // replaces the process.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    std::string prog = program.string();
    argv.push_back(prog.data());
    // execv wants writable char pointers, so the arguments are copied. The copy is complete before
    // its pointers are taken, and it must not change size afterwards.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Without a timeout this blocks until the child ends. With one, it returns 0 while the child
    // runs, and the loop polls about every 10 ms.
    pid_t r = waitpid(pid, &status, timeoutMs > 0 ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0) return -1001;
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
      kill(pid, SIGKILL);
      // Waiting again after the kill reaps the child and fills status, which the signal check
      // below turns into -9.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

int RunReplay(const fs::path& dir, const std::string& script, const std::vector<std::string>& args,
              uint32_t ticks) {
  {
    // The inner block closes the stream, so the whole script is on disk before the child opens it.
    std::ofstream out(dir / "script.replay", std::ios::trunc);
    out << script;
  }
  std::vector<std::string> all = {"--data",   (dir / "data").string(),
                                  "--script", (dir / "script.replay").string(),
                                  "--ticks",  std::to_string(ticks)};
  all.insert(all.end(), args.begin(), args.end());
  // The limit is ten minutes; a replay that hangs longer comes back as -SIGKILL.
  return RunProcess(VORTANE_REPLAY_BIN, all, dir, dir / "replay.log", {}, 600000);
}

// A missing file gives an empty string instead of an exception, so it can be used in failure
// messages. ReadJson throws instead.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ScriptText(const std::string& scriptName) {
  return ReadText(fs::path(SCENARIO_SCRIPTS_DIR) / scriptName);
}

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("missing " + file.string());
  return json::parse(in);
}

// A file that can't be opened gives an empty vector, which the decoders' size checks then reject.
std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool ReadPng(const fs::path& file, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return false;
  // The format must be set between the two read calls: it makes libpng convert to 8-bit RGB, and
  // PNG_IMAGE_SIZE depends on it.
  png.format = PNG_FORMAT_RGB;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  image.Rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.Rgb.data(), 0, nullptr) != 0;
}

bool ReadBmp8(const fs::path& file, Image& image) {
  std::vector<uint8_t> b = ReadBytes(file);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t bits = Le32(b, 10);
  uint32_t header = Le32(b, 14);
  int32_t w = static_cast<int32_t>(Le32(b, 18));
  int32_t h = static_cast<int32_t>(Le32(b, 22));
  if (Le16(b, 28) != 8 || Le32(b, 30) != 0 || w <= 0 || h == 0 || w > 4096) return false;
  uint32_t colours = Le32(b, 46);
  // A count of 0 stands for the full 256 entries in an 8-bit BMP.
  if (colours == 0 || colours > 256) colours = 256;
  size_t table = 14 + header;
  bool bottomUp = h > 0;
  // A negative height marks rows stored top-down; the sign is kept in bottomUp before it is
  // dropped here.
  if (h < 0) h = -h;
  if (h > 4096) return false;
  // Rows are padded to a multiple of four bytes: a width of 10 takes 12, while 640 stays 640.
  size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
  // The colour table and the last row must both end inside the file, because the loops below read
  // without further size checks.
  if (table + colours * 4 > b.size() || bits + stride * static_cast<size_t>(h) > b.size()) {
    return false;
  }
  image.Width = w;
  image.Height = h;
  image.Rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
  for (int32_t y = 0; y < h; ++y) {
    size_t row = bits + stride * static_cast<size_t>(bottomUp ? h - 1 - y : y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t index = b[row + static_cast<size_t>(x)];
      // An index past the table fails the whole read, by which time image may be partly filled.
      if (index >= colours) return false;
      size_t c = table + index * 4;
      size_t o = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
      // Table entries hold blue, green, red and a spare byte, so the order is reversed for Rgb.
      image.Rgb[o] = b[c + 2];
      image.Rgb[o + 1] = b[c + 1];
      image.Rgb[o + 2] = b[c];
    }
  }
  return true;
}

int64_t WavDataOffset(const std::vector<uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    return -1;
  }
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = Le32(b, at + 4);
    if (std::memcmp(b.data() + at, "data", 4) == 0) return static_cast<int64_t>(at + 8);
    // Chunks have an 8-byte header and are padded to even length. A 16-byte "fmt " chunk at 12
    // puts the next at 36, and if that is "data" the result is 44.
    at += 8 + size + (size & 1);
  }
  return -1;
}

bool ReadWav(const fs::path& file, Wav& wav) {
  std::vector<uint8_t> b = ReadBytes(file);
  int64_t data = WavDataOffset(b);
  if (data < 0) return false;
  size_t at = 12;
  bool haveFmt = false;
  while (at + 8 <= b.size()) {
    uint32_t size = Le32(b, at + 4);
    // The offsets count from the chunk's header, so the 16 bytes of format fields end at at + 24.
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 24 <= b.size()) {
      wav.Channels = Le16(b, at + 10);
      wav.Rate = static_cast<int>(Le32(b, at + 12));
      wav.Bits = Le16(b, at + 22);
      haveFmt = true;
    }
    at += 8 + size + (size & 1);
  }
  if (!haveFmt || wav.Bits != 16) return false;
  // The chunk's size field sits in the four bytes just before its contents.
  uint32_t size = Le32(b, static_cast<size_t>(data) - 4);
  // A recorded size that runs past the end of the file is cut to the bytes present, and an odd
  // last byte is dropped: 7 bytes give 3 samples.
  size_t end = std::min(b.size(), static_cast<size_t>(data) + size);
  wav.Samples.resize((end - static_cast<size_t>(data)) / 2);
  // The copy takes the file's little-endian samples as they are, so it relies on a little-endian
  // host.
  std::memcpy(wav.Samples.data(), b.data() + data, wav.Samples.size() * 2);
  return true;
}

int64_t DifferentPixels(const Image& a, const Image& b) {
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  int64_t n = 0;
  // Steps by whole pixels, so a pixel counts once however many of its channels differ.
  for (size_t i = 0; i < a.Rgb.size(); i += 3) {
    if (a.Rgb[i] != b.Rgb[i] || a.Rgb[i + 1] != b.Rgb[i + 1] || a.Rgb[i + 2] != b.Rgb[i + 2]) ++n;
  }
  return n;
}

bool ReadSavedFrame(const fs::path& file, Image& image) {
  const std::vector<uint8_t> b = ReadBytes(file);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    // Folds from the highest byte down, so n can be 2 or 4.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
  };
  const uint32_t offset = le(10, 4);
  const int w = static_cast<int>(le(18, 4));
  const int h = static_cast<int>(le(22, 4));
  const int bytes = static_cast<int>(le(28, 2)) / 8;
  if (w <= 0 || h <= 0 || (bytes != 3 && bytes != 4) || le(30, 4) != 0) return false;
  const size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t{3};
  // This comes before image is touched, so a frame still being written leaves the caller's image
  // as it was.
  if (b.size() < offset + stride * static_cast<size_t>(h)) return false;
  image.Width = w;
  image.Height = h;
  image.Rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  for (int y = 0; y < h; ++y) {
    // The last stored row is the top of the picture: with h = 480, y = 0 reads row 479.
    const uint8_t* row = &b[offset + stride * static_cast<size_t>(h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      uint8_t* out = &image.Rgb[(static_cast<size_t>(y) * w + x) * 3];
      out[0] = row[x * bytes + 2];
      out[1] = row[x * bytes + 1];
      out[2] = row[x * bytes];
    }
  }
  return true;
}

std::vector<fs::path> SavedFrames(const fs::path& dir) {
  std::vector<fs::path> frames;
  std::error_code ec;
  // With ec passed, a folder that doesn't exist yet yields an empty list rather than an exception.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".bmp") frames.push_back(entry.path());
  }
  std::sort(frames.begin(), frames.end());  // numbered with leading zeros
  return frames;
}

}  // namespace scenario
