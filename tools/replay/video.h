// A run as a video file with its sound, through FFmpeg's libraries: WebM (VP9 and Opus) or MP4
// (H.264 and AAC), chosen by the file's extension. The page is scaled by whole numbers, each
// pixel a square of pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace replay {

struct Rgb;

class VideoWriter {
 public:
  static constexpr int kFrameRate = 30;

  VideoWriter();
  ~VideoWriter();
  // False with the reason in error. audioRate: the stereo 16-bit sound's rate.
  bool Open(const std::string& path, int scale, int audioRate, std::string& error);
  // One frame of the video: a 640 x 480 page of palette indices.
  bool AddFrame(const uint8_t* page, const Rgb* palette, std::string& error);
  // Interleaved stereo samples, in order, as many as there are.
  bool AddAudio(const int16_t* stereo, size_t frames, std::string& error);
  // Writes out what the encoders hold and the file's end.
  bool Finish(std::string& error);
  int64_t Frames() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace replay
