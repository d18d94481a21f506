// Seeds for the fuzz targets, made from the game's generated data files: small crops of every
// picture (as stored and run-length coded), the start of every sound, three short tracks from
// the music, and high-score tables. Small seeds keep every fuzz run fast.
//   make_seeds <data folder> <seed folder>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/highscores.h"
#include "platform/locations.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append32(Bytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}

Bytes Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& file, const Bytes& b) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Run-length coding of 8-bit rows (bottom row first): runs of two or more, the rest literal.
Bytes Rle8(const Bytes& rows, size_t width, size_t height) {
  Bytes out;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = rows.data() + y * width;
    size_t x = 0;
    while (x < width) {
      size_t run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 2 || width - x < 3) {
        out.insert(out.end(), {static_cast<uint8_t>(run), row[x]});
        x += run;
        continue;
      }
      size_t lit = 0;
      while (x + lit < width && lit < 255 &&
             (x + lit + 1 >= width || row[x + lit + 1] != row[x + lit])) {
        ++lit;
      }
      if (lit < 3) lit = 3;
      out.insert(out.end(), {0, static_cast<uint8_t>(lit)});
      out.insert(out.end(), row + x, row + x + lit);
      if (lit & 1) out.push_back(0);
      x += lit;
    }
    out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
  return out;
}

// An uncompressed 8-bit picture with a 40-byte header: its bottom-left corner, w x h, as stored
// and run-length coded.
void PictureSeeds(const std::string& stem, const Bytes& b, const fs::path& out) {
  if (b.size() < 54 || U32(b, 14) != 40 || (b[28] | b[29] << 8) != 8 || U32(b, 30) != 0) return;
  const size_t width = U32(b, 18), offBits = U32(b, 10);
  const size_t w = 32, h = 24, stride = (width + 3) / 4 * 4;
  if (width < w || offBits + stride * h > b.size()) return;
  Bytes rows;
  for (size_t y = 0; y < h; ++y) {
    rows.insert(rows.end(), b.begin() + offBits + y * stride, b.begin() + offBits + y * stride + w);
  }
  Bytes head(b.begin(), b.begin() + offBits);
  Put32(head, 18, w);
  Put32(head, 22, h);
  Bytes plain = head;
  plain.insert(plain.end(), rows.begin(), rows.end());
  Put32(plain, 2, static_cast<uint32_t>(plain.size()));
  Put32(plain, 34, static_cast<uint32_t>(rows.size()));
  Write(out / "pictures" / (stem + "-crop.bmp"), plain);
  Bytes rle = head, coded = Rle8(rows, w, h);
  rle.insert(rle.end(), coded.begin(), coded.end());
  Put32(rle, 2, static_cast<uint32_t>(rle.size()));
  Put32(rle, 30, 1);
  Put32(rle, 34, static_cast<uint32_t>(coded.size()));
  Write(out / "pictures" / (stem + "-rle.bmp"), rle);
}

// A WAV file of the sound's format chunk and the first `bytes` bytes of its sound, or nothing.
Bytes ShortWav(const Bytes& b, size_t bytes) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return {};
  Bytes fmt, sound;
  for (size_t at = 12; at + 8 <= b.size();) {
    size_t size = U32(b, at + 4);
    if (at + 8 + size > b.size()) size = b.size() - at - 8;
    Bytes body(b.begin() + at + 8, b.begin() + at + 8 + size);
    if (std::memcmp(&b[at], "fmt ", 4) == 0) fmt = body;
    if (std::memcmp(&b[at], "data", 4) == 0) sound = body;
    at += 8 + size + (size & 1);
  }
  if (fmt.empty() || sound.empty()) return {};
  sound.resize(std::min(sound.size(), bytes) & ~size_t{3});
  Bytes w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Append32(w, static_cast<uint32_t>(fmt.size()));
  w.insert(w.end(), fmt.begin(), fmt.end());
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  Append32(w, static_cast<uint32_t>(sound.size()));
  w.insert(w.end(), sound.begin(), sound.end());
  Put32(w, 4, static_cast<uint32_t>(w.size() - 8));
  return w;
}

// Three tracks in one input: the lengths of the first two, then the files.
Bytes Tracks(const Bytes& a, const Bytes& b, const Bytes& c) {
  Bytes out;
  Append32(out, static_cast<uint32_t>(a.size()));
  Append32(out, static_cast<uint32_t>(b.size()));
  for (const Bytes* t : {&a, &b, &c}) out.insert(out.end(), t->begin(), t->end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds <data folder> <seed folder>\n");
    return 2;
  }
  const fs::path data = argv[1], out = argv[2];
  std::vector<Bytes> music;
  int files = 0;
  std::vector<fs::path> names;
  if (fs::is_directory(data)) {
    for (const auto& e : fs::directory_iterator(data)) {
      if (e.is_regular_file() && e.path().extension() == ".ruk") names.push_back(e.path());
    }
  }
  std::sort(names.begin(), names.end());
  {
    for (const fs::path& name : names) {
      const std::string stem = name.stem().string();
      Bytes b = Read(name);
      ++files;
      PictureSeeds(stem, b, out);
      Bytes wav = ShortWav(b, 2000);
      if (!wav.empty()) Write(out / "waves" / (stem + ".wav"), wav);
      // The music is the long sounds: tracks ending at and inside the ring's chunks.
      if (b.size() > 1000000) music.push_back(b);
    }
  }
  if (files == 0) std::fprintf(stderr, "make_seeds: no data files in %s\n", argv[1]);
  if (music.size() >= 2) {
    const Bytes& m0 = music[0];
    const Bytes& m1 = music[1];
    const Bytes& m2 = music.back();
    Write(out / "music" / "ends-in-chunks.bin",
          Tracks(ShortWav(m0, 21000), ShortWav(m1, 30050), ShortWav(m2, 25000)));
    Write(out / "music" / "ends-at-chunks.bin",
          Tracks(ShortWav(m0, 40000), ShortWav(m1, 20000), ShortWav(m2, 60000)));
    Write(out / "music" / "splice-short.bin",
          Tracks(ShortWav(m0, 20040), ShortWav(m1, 21000), ShortWav(m2, 21000)));
  }
  // The first table, as the game writes it, and two damaged ones.
  FileLocations where;
  where.userDir = (out / "high_scores").string();
  fs::create_directories(where.userDir);
  SetFileLocations(where);
  InitialHighScores();
  SaveHighScores();
  Bytes table = Read(out / "high_scores" / "high.scr");
  Bytes cut(table.begin(), table.begin() + std::min<size_t>(table.size(), 100));
  Write(out / "high_scores" / "cut.scr", cut);
  for (size_t i = 8; i + 30 <= table.size(); i += 38) std::memset(&table[i], 0xE9, 30);
  Write(out / "high_scores" / "long-names.scr", table);
  return 0;
}
