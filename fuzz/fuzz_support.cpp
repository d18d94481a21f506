/*
 * Gives the fuzz targets one environment for the whole process. The folder, device, display and
 * sound are each built on the first call and kept in a function-local static, so later inputs
 * reuse them. Display and Sound call Device first, because the device must be installed before
 * windows, DirectDraw or sound start. Set-up that fails ends in Broken, which aborts, so callers
 * get working objects and need no error paths.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "sound/effects.h"

namespace fuzz {

namespace {

class QuietDevice : public HeadlessDevice {
 public:
  int MessageBox(HWND, const char*, const char*, uint32_t) override { return IDOK; }
  void DebugOutput(const char*) override {}
};

}  // namespace

const std::string& ScratchDir() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::string* dir = [] {
    struct stat st;
    std::string base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/vortane-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the XXXXXX in place, so it needs a writable copy of the pattern with its
    // terminator.
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) Broken("no scratch folder");
    // Broken ends in abort, which skips exit handlers, so after a finding the folder and its last
    // file stay on disk.
    std::atexit([] { std::filesystem::remove_all(ScratchDir()); });
    return new std::string(name.data());
  }();
  return *dir;
}

const std::string& WriteScratch(const char* name, const uint8_t* data, size_t size) {
  // One string serves every call: the returned reference shows the new path after the next call,
  // so a caller that needs the old one copies it.
  static std::string path;
  path = ScratchDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Broken("cannot write the scratch file");
  if (size > 0 && std::fwrite(data, 1, size, f) != size) Broken("cannot write the scratch file");
  std::fclose(f);
  return path;
}

HeadlessDevice& Device() {
  static HeadlessDevice* dev = [] {
    auto* d = new QuietDevice;  // lives as long as the process
    SetDevice(d);
    return d;
  }();
  return *dev;
}

IDirectDraw* Display() {
  static IDirectDraw* dd = [] {
    Device();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Fuzz";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "Fuzz", "Fuzz", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
    IDirectDraw* d = nullptr;
    if (DirectDrawCreate(nullptr, &d, nullptr) != DD_OK ||
        d->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK ||
        d->SetDisplayMode(640, 480, 8) != DD_OK) {
      Broken("no display");
    }
    return d;
  }();
  return dd;
}

void Sound() {
  static const bool up = [] {
    Device();
    // The music ring: 600,000 bytes of silence, 16-bit stereo at 22,050 Hz.
    const uint32_t bytes = 600000;
    std::vector<uint8_t> wav = {'R',  'I',  'F',  'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                                't',  ' ',  16,   0,   0, 0, 1,  0, 2,   0,   0x22, 0x56, 0,   0,
                                0x88, 0x58, 0x01, 0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
    wav.resize(wav.size() + bytes, 0);
    // The RIFF length leaves out the first 8 bytes: 44 of header and 600,000 of sound give
    // 600,036.
    uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    RegisterResource("MUSIC", "WAVE", wav.data(), wav.size());
    if (SoundInit(nullptr) != 1 || SoundSlots[0].Buffer == nullptr) Broken("no sound system");
    return true;
  }();
  (void)up;
}

void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzz
