// Running the replay tool and the real program from tests: folders with the data files, child
// processes, and reading what they leave behind (JSON dumps, PNG shots, WAV audio, BMP files).
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace scenario {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A fresh folder for one run under the build's scenario-runs folder, with data/ holding links
// to every data file of the game folder except those left out.
fs::path MakeRunDir(const std::string& name, const std::set<std::string>& leaveOut = {});

// Runs program with args in folder cwd, stdout and stderr into logFile, with extra environment
// entries ("NAME=value"). Returns the exit status, or -signal when it was killed by one.
// timeoutMs > 0: the child is sent SIGKILL when it takes longer (the status is then -SIGKILL).
int RunProcess(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
               const fs::path& logFile, const std::vector<std::string>& env = {},
               int timeoutMs = 0);

// Runs vortane-replay in dir (data in dir/data) on the script text, with the GetTickCount start
// fixed. Returns its exit status; its log is dir/replay.log.
int RunReplay(const fs::path& dir, const std::string& script, const std::vector<std::string>& args,
              uint32_t ticks = 4242);

std::string ReadText(const fs::path& file);
std::string ScriptText(const std::string& scriptName);  // from the scenario scripts folder
json ReadJson(const fs::path& file);

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;  // Width x Height x 3
  uint32_t At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{Rgb[i]} << 16) | (uint32_t{Rgb[i + 1]} << 8) | Rgb[i + 2];
  }
};
bool ReadPng(const fs::path& file, Image& image);
// An uncompressed 8-bit BMP through its own colour table; false for anything else.
bool ReadBmp8(const fs::path& file, Image& image);

struct Wav {
  int Channels = 0;
  int Rate = 0;
  int Bits = 0;
  std::vector<int16_t> Samples;  // interleaved, 16-bit only
};
bool ReadWav(const fs::path& file, Wav& wav);
// A RIFF WAVE file's "data" contents start: byte offset in the file, or -1.
int64_t WavDataOffset(const std::vector<uint8_t>& file);
std::vector<uint8_t> ReadBytes(const fs::path& file);

// Number of pixels that differ between two images of the same size (-1 if sizes differ).
int64_t DifferentPixels(const Image& a, const Image& b);

// A frame SDL's dummy video driver saved (SDL_VIDEO_DUMMY_SAVE_FRAMES): an uncompressed 24- or
// 32-bit BMP, bottom-up. False while the file is still short of its pixels.
bool ReadSavedFrame(const fs::path& file, Image& image);
// The frames saved in dir so far, oldest first.
std::vector<fs::path> SavedFrames(const fs::path& dir);

}  // namespace scenario
