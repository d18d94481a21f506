#include "audio.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sound {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDt = 1.0f / kRate;

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
// Ramp from 0 to 1 over 0.3 seconds.
float Clamp(float v) {
  return std::clamp(v / 0.3f, 0.0f, 1.0f);
}

float MidiHz(float m) {
  return 440.0f * std::pow(2.0f, (m - 69) / 12.0f);
}

class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed * 747796405u + 2891336453u) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return (s_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  uint32_t s_;
};

float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Osc {
  float phase = 0;
  float Saw(float hz) {
    float dt = hz * kDt;
    float v = 2 * phase - 1 - PolyBlep(phase, dt);
    Advance(dt);
    return v;
  }
  float Square(float hz, float width = 0.5f) {
    float dt = hz * kDt;
    float v = (phase < width ? 1.0f : -1.0f) + PolyBlep(phase, dt) -
              PolyBlep(std::fmod(phase + 1 - width, 1.0f), dt);
    Advance(dt);
    return v;
  }
  float Sine(float hz) {
    float v = std::sin(2 * kPi * phase);
    Advance(hz * kDt);
    return v;
  }
  float Triangle(float hz) {
    float v = 4 * std::fabs(phase - 0.5f) - 1;
    Advance(hz * kDt);
    return v;
  }
  void Advance(float dt) {
    phase += dt;
    phase -= std::floor(phase);
  }
};

// Zero-delay-feedback state-variable filter.
struct Svf {
  float ic1 = 0, ic2 = 0;
  float low = 0, band = 0, high = 0;
  void Run(float in, float cutoff, float q) {
    cutoff = std::clamp(cutoff, 20.0f, kRate * 0.45f);
    float g = std::tan(kPi * cutoff / kRate);
    float k = 1.0f / q;
    float a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    float v3 = in - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    low = v2;
    band = v1;
    high = in - k * v1 - v2;
  }
};

// The game sums the music and up to ten effects with saturation: every sound gives up the same
// share of its level so that a busy moment seldom clips, and the balance between them stays.
constexpr float kMixHeadroom = 0.6f;

// Remove DC, fade the ends so nothing clicks, scale the peak to `peak` (before the headroom).
// `drive` above 0 saturates softly first, for sounds that should be dense and loud.
Pcm Finish(std::vector<float> x, float peak, int channels = 1, float drive = 0) {
  for (int ch = 0; ch < channels; ++ch) {
    float prevIn = 0, prevOut = 0;
    for (size_t i = ch; i < x.size(); i += channels) {
      float y = x[i] - prevIn + 0.995f * prevOut;
      prevIn = x[i];
      prevOut = y;
      x[i] = y;
    }
  }
  if (drive > 0) {
    float m = 1e-9f;
    for (float v : x) m = std::max(m, std::fabs(v));
    for (float& v : x) v = std::tanh(drive * v / m) / std::tanh(drive);
  }
  size_t frames = x.size() / channels;
  size_t fadeIn = std::min<size_t>(frames / 4, kRate * 3 / 1000);
  size_t fadeOut = std::min<size_t>(frames / 4, kRate * 20 / 1000);
  for (size_t f = 0; f < frames; ++f) {
    float g = 1;
    if (f < fadeIn) g = 0.5f - 0.5f * std::cos(kPi * f / fadeIn);
    if (f >= frames - fadeOut) g *= 0.5f - 0.5f * std::cos(kPi * (frames - 1 - f) / fadeOut);
    for (int ch = 0; ch < channels; ++ch) x[f * channels + ch] *= g;
  }
  // Remove what is left of any offset, within the faded envelope.
  for (int ch = 0; ch < channels; ++ch) {
    double sum = 0, wsum = 0;
    std::vector<float> w(frames);
    for (size_t f = 0; f < frames; ++f) {
      float g = 1;
      if (f < fadeIn) g = 0.5f - 0.5f * std::cos(kPi * f / fadeIn);
      if (f >= frames - fadeOut) g *= 0.5f - 0.5f * std::cos(kPi * (frames - 1 - f) / fadeOut);
      w[f] = g;
      sum += x[f * channels + ch];
      wsum += g;
    }
    float mean = static_cast<float>(sum / wsum);
    for (size_t f = 0; f < frames; ++f) x[f * channels + ch] -= mean * w[f];
  }
  float mx = 1e-9f;
  for (float v : x) mx = std::max(mx, std::fabs(v));
  Pcm out;
  out.channels = channels;
  out.samples.resize(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    out.samples[i] = static_cast<int16_t>(std::lround(x[i] / mx * peak * kMixHeadroom * 32767.0f));
  return out;
}

std::vector<float> Render(float seconds, const std::function<float(float t, int i)>& f) {
  std::vector<float> v(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < v.size(); ++i) v[i] = f(i * kDt, static_cast<int>(i));
  return v;
}

// --- Effects --------------------------------------------------------------------------------

Pcm ShipShot() {
  Osc o, o2;
  Noise n(1);
  Svf hp;
  return Finish(Render(0.22f,
                       [&](float t, int) {
                         float hz = 300 + 1500 * std::exp(-t * 22);
                         float tone =
                             std::tanh(2.5f * o.Sine(hz)) * 0.8f + 0.3f * o2.Square(hz * 0.5f);
                         hp.Run(n.Next(), 4000, 0.7f);
                         float env = std::exp(-t * 16) * std::min(1.0f, t * 400);
                         return tone * env + hp.high * 0.5f * std::exp(-t * 120);
                       }),
                0.55f);
}

Pcm ExplosionSound(float seconds, float rumble, uint32_t seed, float peak) {
  Noise n(seed);
  Svf lp, lp2;
  Osc thump, tone;
  float crackle = 0;
  Noise c(seed + 7);
  return Finish(
      Render(seconds,
             [&](float t, int) {
               float cut = 120 + 2800 * std::exp(-t * 5 / rumble);
               lp.Run(n.Next(), cut, 0.9f);
               lp2.Run(lp.low, cut * 1.2f, 0.7f);
               float env = std::exp(-t * 3.2f / rumble) * std::min(1.0f, t * 300);
               float th = thump.Sine(30 + 90 * std::exp(-t * 12)) * std::exp(-t * 6 / rumble);
               if (c.Next() > 0.996f - 0.004f * std::exp(-t * 4)) crackle = 1;
               crackle *= 0.93f;
               float body = lp2.low * 2.2f + th * 0.9f + crackle * c.Next() * 0.4f * env;
               float sad = rumble > 1.2f ? tone.Triangle(620 * std::exp(-t * 1.4f)) * 0.5f *
                                               std::exp(-t * 1.8f) * std::min(1.0f, t * 20)
                                         : 0;
               return body * env + sad;
             }),
      peak, 1, 3.0f);
}

Pcm LockOn() {
  Osc o;
  float env = 0;
  return Finish(Render(0.7f,
                       [&](float t, int) {
                         // beep-beep-beeeep
                         float hz = 1320, g = 0;
                         if (t < 0.09f)
                           g = 1;
                         else if (t > 0.14f && t < 0.23f)
                           g = 1;
                         else if (t > 0.28f && t < 0.62f) {
                           g = 1;
                           hz = 1760;
                         }
                         float s =
                             std::tanh(2 * o.Sine(hz)) + 0.2f * std::sin(2 * kPi * hz * 2 * t);
                         env += (g - env) * 0.004f;  // soft gate: no clicks between beeps
                         return s * env;
                       }),
                0.45f);
}

Pcm AttackAlarm() {
  Osc a, b;
  Svf lp;
  return Finish(Render(1.4f,
                       [&](float t, int) {
                         // Two rising-and-falling whoops of a siren.
                         float p = std::fmod(t, 0.7f) / 0.7f;
                         float sweep = p < 0.6f ? p / 0.6f : 1 - (p - 0.6f) / 0.4f;
                         float hz = 420 + 480 * sweep;
                         float s = a.Saw(hz) * 0.6f + b.Square(hz * 1.005f) * 0.4f;
                         lp.Run(s, 2600, 0.8f);
                         float trem = 0.85f + 0.15f * std::sin(2 * kPi * 14 * t);
                         float tail = std::min(1.0f, (1.4f - t) / 0.15f);  // die away, not cut off
                         return lp.low * trem * tail;
                       }),
                0.75f);
}

Pcm EnemyShot() {
  Osc o, m;
  return Finish(Render(0.16f,
                       [&](float t, int) {
                         float hz = 500 + 1100 * (1 - std::exp(-t * 30));
                         float fm = m.Sine(hz * 1.5f) * 2.0f;
                         o.Advance(fm * kDt * 60);
                         float s = o.Triangle(hz);
                         return s * std::exp(-t * 14) * std::min(1.0f, t * 500);
                       }),
                0.5f);
}

Pcm BombsFalling() {
  Osc o;
  Noise n(5);
  Svf bp;
  return Finish(Render(1.1f,
                       [&](float t, int) {
                         float hz = 480 + 1700 * std::exp(-t * 1.6f);
                         float vib = 1 + 0.01f * std::sin(2 * kPi * 7 * t);
                         float s = o.Sine(hz * vib);
                         bp.Run(n.Next(), hz * 1.5f, 3);
                         float env = std::min(1.0f, t * 6) * (1 - Clamp(t - 0.8f));
                         return (s * 0.8f + bp.band * 0.5f) * env;
                       }),
                0.55f);
}

Pcm HitSpark() {
  Noise n(9);
  Svf hp;
  return Finish(Render(0.12f,
                       [&](float t, int) {
                         float ping = std::sin(2 * kPi * 2100 * t) * 0.5f +
                                      std::sin(2 * kPi * 3370 * t) * 0.35f +
                                      std::sin(2 * kPi * 4650 * t) * 0.25f;
                         hp.Run(n.Next(), 3000, 0.7f);
                         return ping * std::exp(-t * 40) + hp.high * std::exp(-t * 200) * 0.6f;
                       }),
                0.45f);
}

Pcm WaveAlert() {
  // da-da-da-daaa, rising; each note rings on under the next, so nothing is cut off.
  static const float notes[] = {72, 76, 79, 84};
  Osc o[4][4];
  Svf lp;
  return Finish(Render(1.0f,
                       [&](float t, int) {
                         float s = 0;
                         for (int k = 0; k < 4; ++k) {
                           float local = t - k * 0.12f;
                           if (local < 0) continue;
                           float vib = k == 3 ? 1 + 0.006f * std::sin(2 * kPi * 6 * local) : 1.0f;
                           float hz = MidiHz(notes[k]) * vib;
                           float env = std::min(1.0f, local * 150) *
                                       (k < 3 ? std::exp(-local * 9) : std::exp(-local * 2.2f));
                           for (int h = 0; h < 4; ++h)
                             s += o[k][h].Sine(hz * (h + 1)) / (h + 1) * env;
                         }
                         lp.Run(s, 3000, 0.7f);
                         return lp.low;
                       }),
                0.65f);
}

Pcm JammerAlert() {
  Osc o;
  Noise n(13);
  float held = 0;
  float gate = 0;
  return Finish(Render(1.2f,
                       [&](float t, int i) {
                         if (i % 660 == 0) held = n.Next();  // a new pitch every 30 ms
                         float hz =
                             300 + 500 * (held * 0.5f + 0.5f) + 60 * std::sin(2 * kPi * 37 * t);
                         float s = o.Square(hz, 0.3f) * 0.6f;
                         float want = std::fmod(t, 0.15f) < 0.11f ? 1.0f : 0.2f;
                         gate += (want - gate) * 0.01f;
                         return s * gate * (1 - 0.5f * t / 1.2f);
                       }),
                0.55f);
}

}  // namespace

Pcm Effect(int id) {
  switch (id) {
    case 1:
      return ShipShot();
    case 2:
      return ExplosionSound(0.95f, 1.0f, 21, 0.85f);
    case 3:
      return LockOn();
    case 4:
      return AttackAlarm();
    case 5:
      return EnemyShot();
    case 6:
      return BombsFalling();
    case 7:
      return HitSpark();
    case 8:
      return WaveAlert();
    case 9:
      return ExplosionSound(1.5f, 1.6f, 37, 0.9f);
    default:
      return JammerAlert();
  }
}

// --- Music ----------------------------------------------------------------------------------

namespace {

constexpr int kBeat = 10500;  // 126 beats per minute
constexpr int kStep = kBeat / 4;
constexpr int kBar = kBeat * 4;

enum Note : int {
  R = -1,  // rest
  H = 0,   // hold the note before
  E4 = 64,
  F4,
  Fs4,
  G4,
  Gs4,
  A4,
  As4,
  B4,
  C5,
  Cs5,
  D5,
  Ds5,
  E5,
  F5,
  Fs5,
  G5,
  Gs5,
  A5,
  As5,
  B5,
  C6
};

struct Chord {
  int bass;    // bass root, E2..D3
  int pad[3];  // triad voicing
};

const Chord kAm{45, {57, 60, 64}}, kF{41, {57, 60, 65}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kDm{50, {57, 62, 65}}, kE{40, {56, 59, 64}}, kEm{40, {55, 59, 64}};

struct Song {
  std::vector<Chord> chords;           // one per bar
  std::vector<std::vector<int>> lead;  // eight eighths per bar, empty = no lead
  int drumStyle;                       // 0 straight, 1 driving, 2 half time
  int bassStyle;
  float leadWidth;
};

struct Mix {
  std::vector<float> l, r;
  explicit Mix(size_t n) : l(n), r(n) {}
  void Add(size_t i, float v, float pan) {
    if (i >= l.size()) return;
    l[i] += v * (1 - pan) * 1.4142f * 0.7071f;
    r[i] += v * (1 + pan) * 1.4142f * 0.7071f;
  }
};

void Kick(Mix& m, size_t at, float vel) {
  Osc o;
  for (int i = 0; i < kRate * 3 / 10; ++i) {
    float t = i * kDt;
    float hz = 45 + 85 * std::exp(-t * 30);
    float v = o.Sine(hz) * std::exp(-t * 9) * std::min(1.0f, t * 2000);
    m.Add(at + i, v * 0.9f * vel, 0);
  }
}

void Snare(Mix& m, size_t at, float vel, uint32_t seed) {
  Noise n(seed);
  Svf f;
  Osc o;
  for (int i = 0; i < kRate / 5; ++i) {
    float t = i * kDt;
    f.Run(n.Next(), 5000, 0.6f);
    float v =
        (f.low - f.low * 0.2f) * std::exp(-t * 18) * 0.5f + o.Sine(190) * std::exp(-t * 30) * 0.35f;
    m.Add(at + i, v * vel * std::min(1.0f, t * 2000), 0.05f);
  }
}

void Hat(Mix& m, size_t at, float vel, bool open, uint32_t seed) {
  Noise n(seed);
  Svf f;
  int len = open ? kRate / 4 : kRate / 20;
  for (int i = 0; i < len; ++i) {
    float t = i * kDt;
    f.Run(n.Next(), 7000, 0.7f);
    float v = f.high * std::exp(-t * (open ? 12.0f : 70.0f));
    m.Add(at + i, v * 0.22f * vel * std::min(1.0f, t * 3000), 0.3f);
  }
}

void BassNote(Mix& m, size_t at, int len, int midi, float bright) {
  Osc a, b;
  Svf f;
  float hz = MidiHz(static_cast<float>(midi));
  int total = len + kRate / 40;
  for (int i = 0; i < total; ++i) {
    float t = i * kDt;
    float s = a.Saw(hz) * 0.6f + b.Square(hz * 0.5f) * 0.4f;
    f.Run(s, 180 + bright * 1400 * std::exp(-t * 9), 1.6f);
    float env = std::min(1.0f, t * 800) *
                (i < len ? 1.0f : 1.0f - static_cast<float>(i - len) / (total - len));
    m.Add(at + i, f.low * env * 0.42f, -0.05f);
  }
}

void LeadNote(std::vector<float>& out, size_t at, int len, int midi, float width) {
  Osc a, b;
  Svf f;
  float hz = MidiHz(static_cast<float>(midi));
  int total = len + kRate / 10;
  for (int i = 0; i < total && at + i < out.size(); ++i) {
    float t = i * kDt;
    float vib = 1 + 0.005f * std::sin(2 * kPi * 5.5f * t) * Clamp01(t * 4 - 0.6f);
    float s = a.Square(hz * vib, width) * 0.6f + b.Saw(hz * vib * 1.004f) * 0.4f;
    f.Run(s, 900 + 2600 * std::exp(-t * 6), 1.0f);
    float env = std::min(1.0f, t * 300) * (0.75f + 0.25f * std::exp(-t * 5));
    if (i >= len) env *= std::exp(-(i - len) * kDt * 30);
    out[at + i] += f.low * env * 0.26f;
  }
}

void PadChord(Mix& m, size_t at, int len, const Chord& c, float level) {
  for (int k = 0; k < 3; ++k) {
    Osc o[3];
    Svf fl, fr;
    float hz = MidiHz(static_cast<float>(c.pad[k]));
    int total = len + kRate / 3;
    for (int i = 0; i < total; ++i) {
      float t = i * kDt;
      float sl = o[0].Saw(hz * 0.996f) + o[1].Saw(hz * 1.003f) * 0.7f;
      float sr = o[2].Saw(hz * 1.007f);  // the right side detuned the other way
      fl.Run(sl, 1400, 0.7f);
      fr.Run(sr * 1.2f, 1400, 0.7f);
      float env = std::min(1.0f, t * 4) * (i < len ? 1.0f : std::exp(-(i - len) * kDt * 9));
      float v = env * 0.05f * level;
      if (at + i < m.l.size()) {
        m.l[at + i] += fl.low * v;
        m.r[at + i] += fr.low * v;
      }
    }
  }
}

void Pluck(Mix& m, size_t at, int midi, float level, float pan) {
  Osc o;
  float hz = MidiHz(static_cast<float>(midi));
  for (int i = 0; i < kRate * 3 / 10; ++i) {
    float t = i * kDt;
    float v = (o.Triangle(hz) * 0.8f + std::sin(2 * kPi * hz * 2 * t) * 0.2f) * std::exp(-t * 9) *
              std::min(1.0f, t * 1000);
    m.Add(at + i, v * 0.16f * level, pan);
  }
}

std::vector<int16_t> RenderSong(const Song& s) {
  const size_t bars = s.chords.size();
  const size_t n = bars * kBar;
  Mix m(n);
  std::vector<float> lead(n);
  uint32_t seed = 1;
  for (size_t bar = 0; bar < bars; ++bar) {
    const Chord& c = s.chords[bar];
    size_t b0 = bar * kBar;
    bool last = bar + 1 == bars;
    bool fill = (bar % 4 == 3);
    // Drums.
    for (int step = 0; step < 16; ++step) {
      size_t at = b0 + step * kStep;
      switch (s.drumStyle) {
        case 0:
          if (step % 4 == 0) Kick(m, at, 1);
          if (step == 4 || step == 12) Snare(m, at, 1, seed++);
          if (step % 4 == 2) Hat(m, at, 1, step == 14, seed++);
          if (fill && step >= 13) Snare(m, at, 0.6f + 0.1f * (step - 13), seed++);
          break;
        case 1:
          if (step == 0 || step == 7 || step == 10 || (step == 14 && !last)) Kick(m, at, 1);
          if (step == 4 || step == 12) Snare(m, at, 1, seed++);
          Hat(m, at, step % 2 ? 0.5f : 1.0f, step == 6, seed++);
          if (fill && (step == 13 || step == 15)) Snare(m, at, 0.7f, seed++);
          break;
        default:
          if (step == 0 || step == 11) Kick(m, at, 0.9f);
          if (step == 8) Snare(m, at, 0.8f, seed++);
          if (step % 2 == 0) Hat(m, at, step % 4 ? 0.4f : 0.7f, false, seed++);
          break;
      }
    }
    // Bass.
    for (int step = 0; step < 16; ++step) {
      size_t at = b0 + step * kStep;
      if (s.bassStyle == 0 && step % 2 == 0) {
        int note = c.bass + ((step % 8 == 6) ? 12 : 0);
        BassNote(m, at, kStep * 2 - kStep / 3, note, 0.8f);
      } else if (s.bassStyle == 1 && step % 4 != 1) {
        int note = c.bass + ((step % 4 == 3) ? 12 : 0);
        BassNote(m, at, kStep - kStep / 4, note, 1.0f);
      } else if (s.bassStyle == 2 && (step == 0 || step == 8 || step == 14)) {
        int len = step == 14 ? kStep * 2 : kStep * 6;
        BassNote(m, at, len, c.bass + (step == 14 ? 12 : 0), 0.5f);
      }
    }
    // Pad: the chord held for the bar.
    PadChord(m, b0, kBar - kStep, c, s.drumStyle == 2 ? 1.6f : 1.0f);
    // The third track's arpeggio.
    if (s.drumStyle == 2) {
      static const int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
      for (int step = 0; step < 16; ++step) {
        int midi = c.pad[order[step % 8]] + 12 + (step >= 8 ? 12 * (step % 2) : 0);
        Pluck(m, b0 + step * kStep, midi, step % 4 == 0 ? 1.0f : 0.7f, step % 2 ? 0.4f : -0.4f);
      }
    }
    // Lead.
    if (bar < s.lead.size() && !s.lead[bar].empty()) {
      const std::vector<int>& notes = s.lead[bar];
      for (int e = 0; e < 8; ++e) {
        int midi = notes[e];
        if (midi <= 0) continue;
        int len = 1;
        while (e + len < 8 && notes[e + len] == H) ++len;
        int dur = len * kStep * 2 - kStep / 2;
        if (last && e + len == 8) dur -= kStep;  // leave the bar's end clear for the loop
        LeadNote(lead, b0 + e * kStep * 2, dur, midi, s.leadWidth);
      }
    }
  }
  // Lead with a ping-pong echo, three sixteenths apart.
  const size_t d = 3 * kStep;
  std::vector<float> el(n), er(n);
  for (size_t i = 0; i < n; ++i) {
    float inL = i >= d ? lead[i - d] * 0.4f + er[i - d] * 0.45f : 0;
    float inR = i >= d ? el[i - d] * 0.45f : 0;
    el[i] = inL;
    er[i] = inR;
    m.l[i] += lead[i] * 0.9f + el[i] * 0.5f;
    m.r[i] += lead[i] * 0.8f + er[i] * 0.5f;
  }
  std::vector<float> inter(n * 2);
  for (size_t i = 0; i < n; ++i) {
    inter[2 * i] = std::tanh(m.l[i] * 0.9f);
    inter[2 * i + 1] = std::tanh(m.r[i] * 0.9f);
  }
  return Finish(std::move(inter), 0.88f, 2).samples;
}

Song SongOne() {
  Song s;
  s.drumStyle = 0;
  s.bassStyle = 0;
  s.leadWidth = 0.5f;
  const std::vector<Chord> a = {kAm, kF, kC, kG};
  for (int i = 0; i < 3; ++i) s.chords.insert(s.chords.end(), a.begin(), a.end());
  s.chords.insert(s.chords.end(), {kDm, kAm, kF, kE, kAm, kF, kG, kE});
  std::vector<std::vector<int>> none(4);
  std::vector<std::vector<int>> melA = {{E5, H, A5, H, G5, E5, H, C5},
                                        {D5, H, C5, H, A4, H, C5, D5},
                                        {E5, H, G5, H, E5, D5, C5, H},
                                        {D5, H, H, B4, G4, H, B4, D5}};
  std::vector<std::vector<int>> melA2 = melA;
  melA2[3] = {D5, H, G5, H, F5, E5, D5, B4};
  std::vector<std::vector<int>> melB = {{F5, H, E5, D5, A4, H, D5, H},
                                        {E5, H, C5, H, A4, H, B4, C5},
                                        {A5, H, G5, F5, E5, H, C5, H},
                                        {B4, H, Gs4, H, E4, H, Gs4, B4}};
  std::vector<std::vector<int>> melEnd = {{E5, H, A5, H, G5, E5, H, C5},
                                          {F5, H, E5, H, C5, H, A4, C5},
                                          {D5, H, B4, H, G4, H, B4, D5},
                                          {E5, H, H, H, Gs4, H, B4, H}};
  for (auto* part : {&none, &melA, &melA2, &melB, &melEnd})
    s.lead.insert(s.lead.end(), part->begin(), part->end());
  return s;
}

Song SongTwo() {
  Song s;
  s.drumStyle = 1;
  s.bassStyle = 1;
  s.leadWidth = 0.3f;
  const std::vector<Chord> a = {kAm, kEm, kF, kG};
  for (int i = 0; i < 3; ++i) s.chords.insert(s.chords.end(), a.begin(), a.end());
  s.chords.insert(s.chords.end(), {kF, kG, kEm, kAm, kDm, kF, kG, kE});
  std::vector<std::vector<int>> none(4);
  std::vector<std::vector<int>> melC = {{A4, H, C5, E5, H, D5, C5, B4},
                                        {G4, H, B4, E5, H, D5, B4, G4},
                                        {A4, H, C5, F5, H, E5, C5, A4},
                                        {B4, H, D5, G5, H, F5, D5, B4}};
  std::vector<std::vector<int>> melC2 = melC;
  melC2[3] = {D5, H, G5, H, B5, H, A5, G5};
  std::vector<std::vector<int>> melD = {{C6, H, A5, H, F5, H, A5, C6},
                                        {B5, H, G5, H, D5, H, G5, B5},
                                        {G5, H, E5, H, B4, H, E5, G5},
                                        {A5, H, H, H, E5, H, C5, H}};
  std::vector<std::vector<int>> melEnd = {{D5, H, F5, H, A5, H, F5, D5},
                                          {C5, H, F5, H, A5, H, G5, F5},
                                          {D5, H, G5, H, B5, H, A5, G5},
                                          {Gs5, H, H, H, E5, H, B4, H}};
  for (auto* part : {&none, &melC, &melC2, &melD, &melEnd})
    s.lead.insert(s.lead.end(), part->begin(), part->end());
  return s;
}

Song SongThree() {
  Song s;
  s.drumStyle = 2;
  s.bassStyle = 2;
  s.leadWidth = 0.5f;
  const std::vector<Chord> a = {kAm, kF, kG, kEm, kDm, kF, kG, kE};
  for (int i = 0; i < 3; ++i) s.chords.insert(s.chords.end(), a.begin(), a.end());
  std::vector<std::vector<int>> none(8);
  std::vector<std::vector<int>> mel = {{E5, H, H, H, C5, H, H, H},  {A5, H, H, H, F5, H, H, H},
                                       {G5, H, H, D5, H, H, B4, H}, {E5, H, H, H, H, H, H, H},
                                       {F5, H, H, H, A5, H, H, H},  {C6, H, H, A5, H, H, F5, H},
                                       {D5, H, H, G5, H, H, B5, H}, {Gs5, H, H, H, E5, H, H, H}};
  for (auto* part : {&none, &mel, &mel}) s.lead.insert(s.lead.end(), part->begin(), part->end());
  return s;
}

}  // namespace

Pcm Track(int n) {
  Pcm p;
  p.channels = 2;
  p.samples = RenderSong(n == 1 ? SongOne() : (n == 2 ? SongTwo() : SongThree()));
  return p;
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  std::vector<uint8_t> v;
  auto put16 = [&](uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  auto put32 = [&](uint32_t x) {
    put16(x & 0xFFFF);
    put16(x >> 16);
  };
  auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(t[k]));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  v.reserve(44 + dataBytes);
  const uint32_t block = static_cast<uint32_t>(pcm.channels * 2);
  tag("RIFF");
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(static_cast<uint32_t>(pcm.channels));
  put32(kRate);
  put32(kRate * block);
  put16(block);
  put16(16);
  tag("data");
  put32(dataBytes);
  for (int16_t s : pcm.samples) put16(static_cast<uint16_t>(s));
  return v;
}

}  // namespace sound
