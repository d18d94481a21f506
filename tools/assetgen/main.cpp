// assetgen: writes the game's complete data set (pictures, fonts, sounds, music), the source that
// compiles the two resources into the program, and preview pictures for reviewing the art.
//
//   assetgen <game folder> <generated source> <font folder>
//   assetgen --previews <game folder> <font folder>    the previews alone, into <game
//   folder>/preview
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "art.h"
#include "audio.h"
#include "fonts.h"
#include "icons.h"
#include "image_io.h"
#include "layout.h"
#include "text.h"
#include "video/sheet_layout.h"

using namespace art;

namespace {

// Rims of anti-aliased sprites blend toward this rather than toward transparency.
const Color kRim = Rgb(22, 22, 34);

struct Sheet {
  std::string file;
  int w, h;
  Canvas art;
  std::vector<Rect> opaque;  // parts drawn without transparency (tiles, panel, noise)
  Indexed pixels;
};

void Put(Sheet& s, const Canvas& c, const Rect& r) {
  if (c.W() != r.W() || c.H() != r.H()) {
    std::fprintf(stderr, "assetgen: picture %dx%d does not fit %dx%d\n", c.W(), c.H(), r.W(),
                 r.H());
    std::exit(1);
  }
  for (int y = 0; y < c.H(); ++y)
    for (int x = 0; x < c.W(); ++x) s.art.Set(r.left + x, r.top + y, c.Get(x, y));
}

// --- Previews ---------------------------------------------------------------------------------

void Blit(RgbImage& dst, const Indexed& src, const Rect& r, const Palette& pal, int dx, int dy,
          int scale, bool checker) {
  for (int y = 0; y < r.H() * scale; ++y)
    for (int x = 0; x < r.W() * scale; ++x) {
      uint8_t i = src.At(r.left + x / scale, r.top + y / scale);
      Rgb8 c = pal[i];
      if (i == 0 && checker) c = ((x / 4 + y / 4) & 1) ? Rgb8{70, 0, 70} : Rgb8{40, 0, 40};
      dst.Put(dx + x, dy + y, c);
    }
}

void Label(RgbImage& dst, Font& font, const std::string& s, int x, int y) {
  Mask m = font.Line(s, 11, 1.0f, 0, 0);
  for (int j = 0; j < m.h; ++j)
    for (int i = 0; i < m.w; ++i) {
      float a = m.At(i, j);
      if (a <= 0 || x + i < 0 || y + j < 0 || x + i >= dst.w || y + j >= dst.h) continue;
      uint8_t* p = &dst.px[(static_cast<size_t>(y + j) * dst.w + x + i) * 3];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] + (255 - p[k]) * a);
    }
}

struct Item {
  std::string label;
  const Indexed* src;
  Rect rect;
  const Palette* pal;
  int scale;
};

// Items flowed left to right in rows, each enlarged, with its number above it.
RgbImage ContactSheet(const std::vector<Item>& items, int width, Font& font) {
  struct Pos {
    int x, y;
  };
  std::vector<Pos> pos;
  int x = 8, y = 8, rowH = 0;
  for (const Item& it : items) {
    int w = it.rect.W() * it.scale, h = it.rect.H() * it.scale + 14;
    if (x + w + 8 > width && x > 8) {
      x = 8;
      y += rowH + 10;
      rowH = 0;
    }
    pos.push_back({x, y});
    x += std::max(w, 24) + 10;
    rowH = std::max(rowH, h);
  }
  RgbImage img(width, y + rowH + 8, {24, 26, 34});
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    Label(img, font, it.label, pos[i].x, pos[i].y);
    Blit(img, *it.src, it.rect, *it.pal, pos[i].x, pos[i].y + 14, it.scale, true);
  }
  return img;
}

int PreviewScale(const Rect& r) {
  int s = std::min(160 / std::max(1, r.W()), 128 / std::max(1, r.H()));
  return std::clamp(s, 1, 8);
}

// A spectrogram (log frequency, 50 Hz to 8 kHz upward) with the waveform's envelope below it,
// so the sounds can be reviewed by eye.
void Spectrogram(RgbImage& img, const sound::Pcm& pcm, int x0, int y0, int w, int h,
                 double seconds) {
  const int rate = sound::kRate, ch = pcm.channels;
  const size_t frames = pcm.samples.size() / ch;
  const int window = 256;
  std::vector<double> buf(window);
  for (int col = 0; col < w; ++col) {
    const size_t at = static_cast<size_t>(col * seconds * rate / w);
    for (int i = 0; i < window; ++i) {
      size_t f = at + i;
      double v = f < frames ? pcm.samples[f * ch] / 32768.0 : 0;
      buf[i] = v * (0.5 - 0.5 * std::cos(2 * 3.14159265358979 * i / (window - 1)));
    }
    for (int row = 0; row < h - 20; ++row) {
      const double hz = 50 * std::pow(160.0, 1.0 - row / double(h - 21));
      // Goertzel over the windowed block.
      const double k = 2 * std::cos(2 * 3.14159265358979 * hz / rate);
      double s1 = 0, s2 = 0;
      for (int i = 0; i < window; ++i) {
        double s0 = buf[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      double mag = std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / (window / 4.0);
      double db = 20 * std::log10(mag + 1e-9);
      float t = static_cast<float>(std::clamp((db + 70) / 70, 0.0, 1.0));
      Color c = FireColor(t);
      img.Put(x0 + col, y0 + row,
              {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
               static_cast<uint8_t>(c.b * 255)});
    }
    int peak = 0;
    size_t end = std::min(frames, static_cast<size_t>((col + 1) * seconds * rate / w));
    for (size_t f = at; f < end; ++f)
      peak = std::max(peak, std::abs(static_cast<int>(pcm.samples[f * ch])));
    int bar = peak * 18 / 32768;
    for (int y = 0; y < bar; ++y) img.Put(x0 + col, y0 + h - 1 - y, {120, 200, 255});
  }
}

// --- Embedded resources -------------------------------------------------------------------------

void AppendLiteral(std::string& out, const std::vector<uint8_t>& bytes) {
  out += "    \"";
  int col = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    bool nextDigit = i + 1 < bytes.size() && bytes[i + 1] >= '0' && bytes[i + 1] <= '9';
    if (b >= 32 && b < 127 && b != '"' && b != '\\' && b != '?') {
      out += static_cast<char>(b);
      col += 1;
    } else {
      char buf[8];
      if (nextDigit)
        std::snprintf(buf, sizeof buf, "\\%03o", b);
      else
        std::snprintf(buf, sizeof buf, "\\%o", b);
      out += buf;
      col += static_cast<int>(std::strlen(buf));
    }
    if (col >= 160 && i + 1 < bytes.size()) {
      out += "\"\n    \"";
      col = 0;
    }
  }
  out += "\"";
}

std::string EmbeddedSource(const std::vector<uint8_t>& palette, const std::vector<uint8_t>& music) {
  std::string s;
  s.reserve(palette.size() * 3 + music.size() * 3);
  s += "// Generated by assetgen; do not edit. The program's own resources: the game palette\n"
       "// bitmap and the music ring's sound.\n"
       "#include \"embedded_resources.h\"\n\n"
       "#include \"platform/resources.h\"\n\n"
       "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n\n"
       "namespace {\n\n";
  s += "alignas(16) const char kPalette[] =\n";
  AppendLiteral(s, palette);
  s += ";\n\nalignas(16) const char kMusic[] =\n";
  AppendLiteral(s, music);
  s += ";\n\n}  // namespace\n\n"
       "void RegisterEmbeddedResources() {\n"
       "  RegisterResource(\"PALETTE\", RT_BITMAP, kPalette, sizeof(kPalette) - 1);\n"
       "  RegisterResource(\"MUSIC\", \"WAVE\", kMusic, sizeof(kMusic) - 1);\n"
       "}\n";
  return s;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: assetgen <game folder> <generated source> <font folder>\n"
                 "       assetgen --previews <game folder> <font folder>\n");
    return 2;
  }
  // The previews are a build target of their own, off the game's path; that run writes nothing
  // else, so that it may run beside the one that writes the data.
  const bool previews = std::strcmp(argv[1], "--previews") == 0;
  const auto started = std::chrono::steady_clock::now();
  const std::string dir = argv[previews ? 2 : 1], source = previews ? "" : argv[2];
  const std::string fontDir = argv[3];
  const std::string previewDir = dir + "/preview";
  for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    if (!Font(fontDir + "/" + f).Ok()) {
      std::fprintf(stderr, "assetgen: cannot load %s/%s (package fonts-dejavu-core)\n",
                   fontDir.c_str(), f);
      return 1;
    }
  }
  mkdir(dir.c_str(), 0755);
  if (previews) mkdir(previewDir.c_str(), 0755);
  bool ok = true;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!previews && !WriteFile(dir + "/" + name, bytes)) {
      std::fprintf(stderr, "assetgen: cannot write %s/%s\n", dir.c_str(), name.c_str());
      ok = false;
    }
  };

  // Sheets by image slot.
  std::map<int, Sheet> sheets;
  auto sheet = [&](int slot, int w, int h) {
    Sheet& s = sheets[slot];
    s.file = SheetFiles[slot];
    s.w = w;
    s.h = h;
    s.art = Canvas(w, h);
  };
  sheet(1, 640, 480);
  sheet(3, 640, 320);
  sheet(4, 640, 320);
  sheet(5, 640, 300);
  sheet(6, 640, 392);
  sheet(7, 640, 136);

  for (const Placed& p : FrameLayout()) {
    Put(sheets[p.sheet], FrameArt(p.number), p.rect);
    if (p.number == FramePanel) sheets[p.sheet].opaque.push_back(p.rect);
  }
  Canvas bands = BandColumn();
  for (const Placed& t : TileLayout()) {
    Sheet& s = sheets[t.sheet];
    if (t.number == 0)
      Put(s, Tile0(), t.rect);
    else if (t.number <= 20)
      Put(s, bands.Crop(0, 32 * (t.number - 1), 32, 32), t.rect);
    else
      Put(s, t.number == 100 ? LevelUpper() : LevelLower(), t.rect);
    s.opaque.push_back(t.rect);
  }
  Put(sheets[NoiseSlot], RadarNoise(), {0, 0, NoiseWidth, NoiseHeight});
  sheets[NoiseSlot].opaque.push_back({0, 0, NoiseWidth, NoiseHeight});

  // The game palette: the fonts' shared entries, the rest fitted to all the sheets' art.
  Palette fixed{};
  const int shared = SharedEntries(fixed);
  std::vector<const Canvas*> all;
  all.reserve(sheets.size());
  for (auto& [slot, s] : sheets) all.push_back(&s.art);
  const Palette game = FitPalette(all, fixed, shared);
  ColorMapper mapper(game, 1, 255);
  for (auto& [slot, s] : sheets) {
    s.pixels = MapSprite(s.art, mapper, kRim);
    for (const Rect& r : s.opaque) {
      Indexed part =
          MapOpaque(s.art.Crop(r.left, r.top, r.W(), r.H()), mapper, r.W() >= 320 ? 0.06f : 0.04f);
      s.pixels.Paste(part, r.left, r.top);
    }
    write(s.file, EncodeBmp(s.pixels, game));
  }
  const Indexed fontSheet = FontSheet(fontDir, game);
  write(SheetFiles[FontSlot], EncodeBmp(fontSheet, game));

  // Full-screen pictures, each with its own palette that keeps the shared entries.
  struct Picture {
    const char* file;
    Canvas art;
    Palette pal;
    Indexed pixels;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"data4.ruk", TitlePicture(fontDir), {}, {}});
  pictures.push_back({"data22.ruk", CreditsPicture(fontDir), {}, {}});
  pictures.push_back({"data23.ruk", HighScorePicture(fontDir), {}, {}});
  for (Picture& p : pictures) {
    p.pal = FitPalette({&p.art}, fixed, shared);
    ColorMapper m(p.pal, shared, 255);
    p.pixels = MapOpaque(p.art, m, 0.05f);
    write(p.file, EncodeBmp(p.pixels, p.pal));
  }

  // Sounds: the file of each sound number.
  static const char* kEffectFiles[11] = {nullptr,      "data17.ruk", "data18.ruk", "data13.ruk",
                                         "data14.ruk", "data19.ruk", "data20.ruk", "data21.ruk",
                                         "data12.ruk", "data15.ruk", "data16.ruk"};
  std::vector<sound::Pcm> effects(11), tracks(4);
  for (int id = 1; id <= 10; ++id) {
    effects[id] = sound::Effect(id);
    write(kEffectFiles[id], sound::EncodeWav(effects[id]));
  }
  for (int n = 1; n <= 3; ++n) {
    tracks[n] = sound::Track(n);
    write("data" + std::to_string(n) + ".ruk", sound::EncodeWav(tracks[n]));
  }
  const sound::Pcm& first = tracks[1];

  // Resources: the palette as a packed DIB showing its own colours, and the ring's sound (the
  // opening of the first track; the game overwrites it before the ring first plays).
  Indexed swatch(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) swatch.At(x, y) = static_cast<uint8_t>((y / 30) * 16 + x / 40);
  std::vector<uint8_t> paletteDib = EncodeDib(swatch, game);
  sound::Pcm ring;
  ring.channels = 2;
  ring.samples.assign(first.samples.begin(), first.samples.begin() + 300000);  // 600,000 bytes
  std::vector<uint8_t> musicWav = sound::EncodeWav(ring);
  if (!previews && !WriteText(source, EmbeddedSource(paletteDib, musicWav) + IconSource())) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", source.c_str());
    ok = false;
  }

  // The desktop's icons.
  if (!previews) {
    mkdir((dir + "/icons").c_str(), 0755);
    if (!WriteIcons(dir + "/icons")) ok = false;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: data set written to %s in %.2f s\n", dir.c_str(), seconds);
    return ok ? 0 : 1;
  }

  // Previews.
  Font label(fontDir + "/DejaVuSans.ttf");
  auto png = [&](const std::string& name, const RgbImage& img) {
    if (!WritePng(previewDir + "/" + name, img)) ok = false;
  };
  for (auto& [slot, s] : sheets) {
    RgbImage img(s.w, s.h, {0, 0, 0});
    Blit(img, s.pixels, {0, 0, s.w, s.h}, game, 0, 0, 1, true);
    png("sheet_" + s.file.substr(0, s.file.find('.')) + ".png", img);
  }
  {
    RgbImage img(640, 480, {0, 0, 0});
    Blit(img, fontSheet, {0, 0, 640, 480}, game, 0, 0, 1, true);
    png("sheet_data6.png", img);
  }
  std::vector<Item> frames, glyphs, tiles;
  for (const Placed& p : FrameLayout())
    frames.push_back(
        {std::to_string(p.number), &sheets[p.sheet].pixels, p.rect, &game, PreviewScale(p.rect)});
  png("frames.png", ContactSheet(frames, 1400, label));
  for (int font = 0; font < 2; ++font)
    for (const Placed& g : GlyphLayout(font))
      glyphs.push_back({std::to_string(font) + ":" + std::to_string(g.number), &fontSheet, g.rect,
                        &game, font == 0 ? 4 : 2});
  png("glyphs.png", ContactSheet(glyphs, 1400, label));
  for (const Placed& t : TileLayout())
    tiles.push_back(
        {std::to_string(t.number), &sheets[t.sheet].pixels, t.rect, &game, t.number < 100 ? 4 : 1});
  png("tiles.png", ContactSheet(tiles, 1400, label));
  for (const Picture& p : pictures) {
    RgbImage img(640, 480, {0, 0, 0});
    Blit(img, p.pixels, {0, 0, 640, 480}, p.pal, 0, 0, 1, false);
    png(std::string(p.file).substr(0, std::string(p.file).find('.')) + ".png", img);
  }
  {
    // Texts drawn over the pictures as the game draws them, under each picture's own palette:
    // the main menu on the title, the table and the congratulation on the high-score backdrop.
    auto text = [&](RgbImage& img, const Palette& pal, int font, int x, int y,
                    const std::string& s) {
      const int spacing = font == 0 ? 14 : 32;
      for (char ch : s) {
        for (const Placed& g : GlyphLayout(font))
          if (g.number == ch - 32)
            for (int j = 0; j < g.rect.H(); ++j)
              for (int i = 0; i < g.rect.W(); ++i) {
                uint8_t v = fontSheet.At(g.rect.left + i, g.rect.top + j);
                if (v) img.Put(x + i, y + j, pal[v]);
              }
        x += spacing;
      }
    };
    RgbImage menu(640, 480, {0, 0, 0});
    Blit(menu, pictures[0].pixels, {0, 0, 640, 480}, pictures[0].pal, 0, 0, 1, false);
    text(menu, pictures[0].pal, 1, 176, 144, "Main Menu");
    const char* items[] = {"Start Game", "Highscores", "Credits", "Exit Game"};
    for (int i = 0; i < 4; ++i) {
      int len = static_cast<int>(std::strlen(items[i]));
      text(menu, pictures[0].pal, 1, (640 - len * 32) / 2, 208 + 32 * i, items[i]);
    }
    text(menu, pictures[0].pal, 1, 112, 208, "[");
    text(menu, pictures[0].pal, 1, 496, 208, "]");
    png("over_title.png", menu);
    RgbImage table(640, 480, {0, 0, 0});
    Blit(table, pictures[2].pixels, {0, 0, 640, 480}, pictures[2].pal, 0, 0, 1, false);
    const Palette& hp = pictures[2].pal;
    text(table, hp, 0, 61, 125, "Name");
    text(table, hp, 0, 411, 125, "Score");
    text(table, hp, 0, 509, 125, "Level");
    const char* names[] = {"SuperHero", "Hero",   "Top Ace",  "Master", "Ace",
                           "Average",   "Novice", "Weakling", "Worm",   "Sponge"};
    for (int i = 0; i < 10; ++i) {
      std::string score = std::to_string((10 - i) * 1000), level = std::to_string(10 - i);
      text(table, hp, 0, 61, 150 + 16 * i, names[i]);
      text(table, hp, 0, 397 + (6 - static_cast<int>(score.size())) * 14, 150 + 16 * i, score);
      text(table, hp, 0, 537 + (2 - static_cast<int>(level.size())) * 14, 150 + 16 * i, level);
    }
    png("over_highscores.png", table);
    RgbImage congrats(640, 480, {0, 0, 0});
    Blit(congrats, pictures[2].pixels, {0, 0, 640, 480}, hp, 0, 0, 1, false);
    text(congrats, hp, 1, 64, 110, "Congratulations!");
    text(congrats, hp, 0, 166, 150, "You have a High Score!");
    text(congrats, hp, 0, 159, 170, "Please enter your name:");
    text(congrats, hp, 0, 180, 190, "Ace_");
    png("over_congratulations.png", congrats);
  }
  {
    // The palette.
    RgbImage sw(384, 384, {0, 0, 0});
    for (int i = 0; i < 256; ++i)
      for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) sw.Put((i % 16) * 24 + x, (i / 16) * 24 + y, game[i]);
    png("palette.png", sw);
  }
  {
    // Scenes as the game composes them, to judge the whole: the three levels in play.
    for (int level : {1, 2, 3}) {
      RgbImage img(640, 480, {0, 0, 0});
      const int scrollY = 150;
      for (int y = 0; y < 448; ++y) {
        int row = scrollY + y;
        for (int x = 0; x < 640; ++x) {
          uint8_t i;
          if (level != 2) {
            const Indexed& src = row < 320 ? sheets[3].pixels : sheets[4].pixels;
            int offset = (row >= 240 && row < 540) ? 200 : 0;
            i = src.At((x + offset) % 640, row % 320);
          } else {
            int band = row / 32;
            i = sheets[1].pixels.At(32 * band + (x % 32), 224 + row % 32);
          }
          img.Put(x, y, game[i]);
        }
      }
      auto sprite = [&](int f, int x, int y) {
        for (const Placed& p : FrameLayout())
          if (p.number == f)
            for (int j = 0; j < p.rect.H(); ++j)
              for (int i = 0; i < p.rect.W(); ++i) {
                uint8_t v = sheets[p.sheet].pixels.At(p.rect.left + i, p.rect.top + j);
                if (v && (f == 18 || y + j < 448)) img.Put(x + i, y + j, game[v]);
              }
      };
      if (level == 1) {
        sprite(37, 60, 240 - scrollY);
        sprite(37, 380, 240 - scrollY);
      } else if (level == 3) {
        sprite(36, 106, 240 - scrollY);
        sprite(36, 426, 240 - scrollY);
      }
      sprite(29, 20, 520 - scrollY);
      sprite(31, 430, 520 - scrollY);
      sprite(33, 260, 250 - scrollY);
      sprite(35, 330, 330 - scrollY);
      sprite(0, 100, 200);
      sprite(2, 150, 214);
      sprite(4, 400, 140);
      sprite(5, 480, 180);
      sprite(21, 300, 100);
      sprite(25, 250, 130);
      sprite(59, 560, 90);
      sprite(56, 40, 60);
      sprite(9, 520, 240);
      sprite(40, 200, 300);
      sprite(18, 0, 448);
      for (int i = 0; i < 5; ++i) sprite(14 + i % 4, 310 + i * 9, 460 + i * 3);
      // Score 004250 and three lives, in font 0.
      auto glyph = [&](char ch, int x, int y) {
        for (const Placed& g : GlyphLayout(0))
          if (g.number == ch - 32)
            for (int j = 0; j < 14; ++j)
              for (int i = 0; i < 14; ++i) {
                uint8_t v = fontSheet.At(g.rect.left + i, g.rect.top + j);
                if (v) img.Put(x + i, y + j, game[v]);
              }
      };
      const char* score = "004250";
      for (int k = 0; k < 6; ++k) glyph(score[k], 18 + 14 * k, 457);
      glyph('3', 608, 457);
      const char* msg = "Incoming Enemy Fighters!";
      for (int k = 0; msg[k]; ++k) glyph(msg[k], 14 * k, 0);
      png("scene_level" + std::to_string(level) + ".png", img);
    }
  }

  {
    // Sounds: each effect over 1.5 seconds; the music's first 16 seconds.
    Font small(fontDir + "/DejaVuSans.ttf");
    RgbImage fx(2 * 420 + 24, 5 * 150 + 8, {24, 26, 34});
    for (int id = 1; id <= 10; ++id) {
      int x = 8 + ((id - 1) % 2) * 428, y = 8 + ((id - 1) / 2) * 150;
      Label(fx, small, "sound " + std::to_string(id) + " (" + kEffectFiles[id] + ")", x, y);
      Spectrogram(fx, effects[id], x, y + 14, 420, 130, 1.5);
    }
    png("sounds.png", fx);
    RgbImage mu(816, 3 * 190 + 8, {24, 26, 34});
    for (int n = 1; n <= 3; ++n) {
      Label(mu, small, "data" + std::to_string(n) + ".ruk, first 16 s", 8, 8 + (n - 1) * 190);
      Spectrogram(mu, tracks[n], 8, 22 + (n - 1) * 190, 800, 170, 16.0);
    }
    png("music.png", mu);
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("assetgen: previews written to %s in %.2f s\n", previewDir.c_str(), seconds);
  return ok ? 0 : 1;
}
