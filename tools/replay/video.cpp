/*
 * Encodes palette pages and 16-bit stereo sound into one WebM or MP4 file. Pages are expanded to
 * RGB, scaled and converted to YUV, then encoded; sound is resampled, gathered in a FIFO and cut
 * into frames of the encoder's size. Both paths end in State::Encode, which writes the packets to
 * the shared container. Open must succeed before AddFrame, AddAudio or Finish is called, and
 * Finish comes last. Picture time is a count of frames and sound time a count of samples, so the
 * caller keeps them in step by how much of each it supplies.
 */
#include "video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <vector>

#include "png_writer.h"

namespace replay {
namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Owns every FFmpeg object of one output. Open fills it step by step and may stop at any point, so
// the destructor has to cope with members that are still null.
struct VideoWriter::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(kPageW) * kPageH * 3);
  int scale = 1;
  int inRate = 0;
  // Also the next picture's timestamp, in units of 1/30 s: frame 30 is shown at one second.
  int64_t frames = 0;
  int64_t samples = 0;  // audio samples given to the encoder
  // Set while a trailer is still owed: from the written header until Finish takes over the
  // trailer.
  bool headerWritten = false;

  ~State() {
    // The trailer needs the open file and the streams, so it comes before the close and the frees.
    // It is written here when Finish was not reached or failed before its own trailer.
    if (format != nullptr && headerWritten) av_write_trailer(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format != nullptr && (format->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&format->pb);
    avformat_free_context(format);
    sws_freeContext(scaler);
    swr_free(&resampler);
    if (fifo != nullptr) av_audio_fifo_free(fifo);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
  }

  // Sends frame (nullptr: the end) to codec and writes every packet that comes out.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) {
      error = "video: encoding: " + AvError(r);
      return false;
    }
    for (;;) {
      r = avcodec_receive_packet(codec, packet);
      // Neither is a failure: EAGAIN means the encoder wants more input before it gives another
      // packet, EOF that it has been flushed empty.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        error = "video: encoding: " + AvError(r);
        return false;
      }
      // The encoder counts in its own time base and the container in the stream's, which the muxer
      // may have changed when the header was written. From 1/30 to 1/1000, timestamp 3 becomes
      // 100.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The call takes over the packet's data and leaves the packet blank, ready for the next
      // receive.
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) {
        error = "video: writing: " + AvError(r);
        return false;
      }
    }
  }

  // Encodes whole encoder frames of sound from the FIFO (and the rest, padded, when last).
  bool DrainAudio(bool last, std::string& error) {
    // A frame size of 0 means that the encoder accepts any length; 1024 is then used.
    const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    // With a size of 1024 and 2500 samples waiting, two frames go out and 452 samples stay for the
    // next call; when last is set, they go out too, followed by 572 samples of silence.
    while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0)) {
      int n = std::min(size, av_audio_fifo_size(fifo));
      // The encoder may still hold the previous buffer, so each round takes a new one. The unref
      // also clears the frame's properties, hence setting them all again.
      av_frame_unref(sound);
      sound->nb_samples = size;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      if (av_frame_get_buffer(sound, 0) < 0) {
        error = "video: out of memory";
        return false;
      }
      // Silence first, then the samples over it, so that a short last frame has a quiet tail.
      av_samples_set_silence(sound->data, 0, size, audio->ch_layout.nb_channels, audio->sample_fmt);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
      sound->pts = samples;
      samples += size;
      if (!Encode(audio, audioStream, sound, error)) return false;
    }
    return true;
  }
};

// Defined here, where State is complete; the unique_ptr could not delete it from the header.
VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

int64_t VideoWriter::Frames() const {
  return s_ ? s_->frames : 0;
}

bool VideoWriter::Open(const std::string& path, int scale, int audioRate, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);  // the libraries say their versions otherwise
  s_ = std::make_unique<State>();
  State& s = *s_;
  s.scale = scale;
  s.inRate = audioRate;
  const bool webm = path.ends_with(".webm");
  // The comparison is case-sensitive: "run.MP4" is refused.
  if (!webm && !path.ends_with(".mp4")) {
    error = "video: " + path + ": the name must end in .webm or .mp4";
    return false;
  }
  int r = avformat_alloc_output_context2(&s.format, nullptr, webm ? "webm" : "mp4", path.c_str());
  if (r < 0) {
    error = "video: " + path + ": " + AvError(r);
    return false;
  }
  const AVCodec* vc = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
  const AVCodec* ac = avcodec_find_encoder_by_name(webm ? "libopus" : "aac");
  if (vc == nullptr || ac == nullptr) {
    error = std::string("video: this FFmpeg has no ") + (vc == nullptr ? "video" : "sound") +
            " encoder for " + (webm ? "WebM" : "MP4");
    return false;
  }

  s.video = avcodec_alloc_context3(vc);
  // A scale of 2 gives 1280 x 960. Both sides stay even at any whole scale, as 4:2:0 colour needs.
  s.video->width = kPageW * scale;
  s.video->height = kPageH * scale;
  s.video->time_base = AVRational{1, kFrameRate};
  s.video->framerate = AVRational{kFrameRate, 1};
  s.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // At most 60 frames, two seconds, between key frames, which bounds how far a player must decode
  // when seeking.
  s.video->gop_size = kFrameRate * 2;
  if (webm) {
    // Real time: a long recording must not take longer to encode than it took to play.
    av_opt_set(s.video->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(s.video->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(s.video->priv_data, "row-mt", 1, 0);
    av_opt_set_int(s.video->priv_data, "crf", 24, 0);
    // With libvpx-vp9, a zero bit rate makes crf a constant-quality setting instead of a cap
    // within a target rate.
    s.video->bit_rate = 0;
  } else {
    av_opt_set(s.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(s.video->priv_data, "crf", "20", 0);
  }
  // Some containers keep the codec's headers once, in the file header, and not in the stream. The
  // encoder must know this before it is opened.
  if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if ((r = avcodec_open2(s.video, vc, nullptr)) < 0) {
    error = "video: the video encoder: " + AvError(r);
    return false;
  }

  s.audio = avcodec_alloc_context3(ac);
  s.audio->sample_rate = 48000;
  s.audio->sample_fmt = ac->sample_fmts != nullptr ? ac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&s.audio->ch_layout, 2);
  s.audio->bit_rate = 128000;
  s.audio->time_base = AVRational{1, s.audio->sample_rate};
  if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if ((r = avcodec_open2(s.audio, ac, nullptr)) < 0) {
    error = "video: the sound encoder: " + AvError(r);
    return false;
  }

  s.videoStream = avformat_new_stream(s.format, nullptr);
  s.audioStream = avformat_new_stream(s.format, nullptr);
  if (s.videoStream == nullptr || s.audioStream == nullptr) {
    error = "video: out of memory";
    return false;
  }
  s.videoStream->time_base = s.video->time_base;
  s.audioStream->time_base = s.audio->time_base;
  // Copied after the encoders are opened, because opening fills in the header data that the
  // container stores.
  avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
  avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);

  // Nearest pixel: each page pixel becomes a square of scale x scale.
  s.scaler = sws_getContext(kPageW, kPageH, AV_PIX_FMT_RGB24, s.video->width, s.video->height,
                            AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, 2);
  r = swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt,
                          s.audio->sample_rate, &stereo, AV_SAMPLE_FMT_S16, audioRate, 0, nullptr);
  if (s.scaler == nullptr || r < 0 || swr_init(s.resampler) < 0) {
    error = "video: cannot convert the picture or the sound";
    return false;
  }
  // Room for one second to begin with; the FIFO grows when more is written.
  s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, 2, s.audio->sample_rate);
  s.picture = av_frame_alloc();
  s.sound = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.fifo == nullptr || s.picture == nullptr || s.sound == nullptr || s.packet == nullptr) {
    error = "video: out of memory";
    return false;
  }
  s.picture->format = s.video->pix_fmt;
  s.picture->width = s.video->width;
  s.picture->height = s.video->height;
  if (av_frame_get_buffer(s.picture, 0) < 0) {
    error = "video: out of memory";
    return false;
  }

  // The file is created only now, so a bad name, a missing encoder or a failed setup leaves an
  // existing file untouched.
  if ((s.format->oformat->flags & AVFMT_NOFILE) == 0 &&
      (r = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = "video: " + path + ": " + AvError(r);
    return false;
  }
  if ((r = avformat_write_header(s.format, nullptr)) < 0) {
    error = "video: " + path + ": " + AvError(r);
    return false;
  }
  s.headerWritten = true;
  return true;
}

bool VideoWriter::AddFrame(const uint8_t* page, const Rgb* palette, std::string& error) {
  State& s = *s_;
  // Rows are read without gaps, 640 bytes each, and a byte can be any index, so palette must have
  // 256 entries.
  for (size_t i = 0; i < static_cast<size_t>(kPageW) * kPageH; ++i) {
    const Rgb& c = palette[page[i]];
    s.rgb[i * 3] = c.R;
    s.rgb[i * 3 + 1] = c.G;
    s.rgb[i * 3 + 2] = c.B;
  }
  // The encoder may still refer to the last picture's buffer; this gives the frame a buffer of its
  // own before it is overwritten.
  if (av_frame_make_writable(s.picture) < 0) {
    error = "video: out of memory";
    return false;
  }
  const uint8_t* src[1] = {s.rgb.data()};
  const int srcStride[1] = {kPageW * 3};
  sws_scale(s.scaler, src, srcStride, 0, kPageH, s.picture->data, s.picture->linesize);
  s.picture->pts = s.frames++;
  return s.Encode(s.video, s.videoStream, s.picture, error);
}

bool VideoWriter::AddAudio(const int16_t* stereo, size_t frames, std::string& error) {
  State& s = *s_;
  if (frames == 0) return true;
  // An upper bound that includes samples the resampler kept from earlier calls; the real count is
  // n below.
  int out = swr_get_out_samples(s.resampler, static_cast<int>(frames));
  uint8_t** converted = nullptr;
  if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, out, s.audio->sample_fmt, 0) < 0) {
    error = "video: out of memory";
    return false;
  }
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(stereo)};
  int n = swr_convert(s.resampler, converted, out, in, static_cast<int>(frames));
  bool ok = n >= 0 && av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), n) == n;
  // Two allocations, the sample data and the array of plane pointers, are both freed before the
  // result is tested, so that a failure does not leak them.
  av_freep(&converted[0]);
  av_freep(&converted);
  if (!ok) {
    error = "video: converting the sound";
    return false;
  }
  return s.DrainAudio(false, error);
}

bool VideoWriter::Finish(std::string& error) {
  State& s = *s_;
  // The FIFO is emptied before the encoders are flushed, since an encoder takes no more frames
  // after the null one.
  if (!s.DrainAudio(true, error) || !s.Encode(s.video, s.videoStream, nullptr, error) ||
      !s.Encode(s.audio, s.audioStream, nullptr, error)) {
    return false;
  }
  // Cleared before the call, so that the destructor does not write a second trailer even if this
  // one fails.
  s.headerWritten = false;
  int r = av_write_trailer(s.format);
  if (r < 0) {
    error = "video: writing the end: " + AvError(r);
    return false;
  }
  return true;
}

}  // namespace replay
