#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The game sums the music and up to ten effects with saturation, so the levels are set in the
// data: the music peaks near -8 dBFS, the sounds heard all the time (shots, bullets, hits) sit
// well under it, alerts beside it, and only the explosions rise above it, with their peaks
// squeezed so that a busy moment still leaves room. Peaks as fractions of full scale.
constexpr float kMixHeadroom = 1.0f;
constexpr float kQuiet = 0.12f, kSoft = 0.14f, kAlert = 0.17f, kBoom = 0.3f, kMusic = 0.35f;
// The effects heard most are set by their loudest 400 ms instead (LUFS, momentary): the shot
// well under the music, the explosion over it, the wave alert softer than both.
constexpr float kShotLoudness = -28, kBangLoudness = -18, kAlertLoudness = -26;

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

// The loudest 400 ms of a mono sound, in LUFS: K-weighted (the two filters of EBU R128, worked
// out for our rate) mean square over windows stepped by 10 ms.
float MomentaryMax(const std::vector<float>& x) {
  struct Biquad {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double in) {
      double out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = in, y2 = y1, y1 = out;
      return out;
    }
  };
  double k = std::tan(kPi * 1681.974450955533 / kRate), q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
               (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  k = std::tan(kPi * 38.13547087602444 / kRate);
  q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  const size_t win = kRate * 4 / 10, step = kRate / 100;
  std::vector<double> sq(x.size() + win);  // silence after, so the window takes the end whole
  for (size_t i = 0; i < x.size(); ++i) {
    double y = highPass.Run(shelf.Run(x[i]));
    sq[i] = y * y;
  }
  double best = 1e-20;
  for (size_t at = 0; at + win <= sq.size(); at += step) {
    double sum = 0;
    for (size_t i = at; i < at + win; ++i) sum += sq[i];
    best = std::max(best, sum / win);
  }
  return static_cast<float>(-0.691 + 10 * std::log10(best));
}

// Finish, then set the level by loudness instead of peak: `lufs` for the loudest 400 ms.
Pcm FinishLoud(std::vector<float> x, float lufs, float drive = 0) {
  Pcm p = Finish(std::move(x), 0.25f, 1, drive);
  std::vector<float> f(p.samples.begin(), p.samples.end());
  for (float& v : f) v /= 32768.0f;
  const float gain = std::pow(10.0f, (lufs - MomentaryMax(f)) / 20);
  float peak = 0;
  for (float& v : f) peak = std::max(peak, std::fabs(v *= gain));
  if (peak > 0.7f) {
    std::fprintf(stderr, "assetgen: a sound at %.1f LUFS would peak at %.2f of full scale\n", lufs,
                 peak);
    std::exit(1);
  }
  for (size_t i = 0; i < f.size(); ++i)
    p.samples[i] = static_cast<int16_t>(std::lround(f[i] * 32767.0f));
  return p;
}

std::vector<float> Render(float seconds, const std::function<float(float t, int i)>& f) {
  std::vector<float> v(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < v.size(); ++i) v[i] = f(i * kDt, static_cast<int>(i));
  return v;
}

// --- Effects --------------------------------------------------------------------------------

// Fired every 155 ms while the key is held, and the letter sound of the big messages: a short
// tonal zap, a click of noise on the attack and a pitch that falls an octave and a half.
Pcm ShipShot() {
  Osc a, b;
  Noise n(1);
  Svf hp, lp;
  return FinishLoud(Render(0.095f,
                           [&](float t, int) {
                             float hz = 520 + 1280 * std::exp(-t * 38);
                             float tone =
                                 a.Square(hz, 0.3f) * 0.55f + b.Triangle(hz * 0.5f) * 0.45f;
                             lp.Run(tone, 1200 + 5000 * std::exp(-t * 30), 0.8f);
                             hp.Run(n.Next(), 2500, 0.7f);
                             float click = hp.high * std::exp(-t * 400) * 0.8f;
                             float env = std::exp(-t * 26) * std::min(1.0f, t * 4000);
                             return lp.low * env + click;
                           }),
                    kShotLoudness);
}

Pcm ExplosionSound(float seconds, float rumble, uint32_t seed, float level, float drive,
                   bool byLoudness) {
  Noise n(seed);
  Svf lp, lp2;
  Osc thump, tone, rumbleOsc;
  float crackle = 0;
  Noise c(seed + 7);
  std::vector<float> v = Render(seconds, [&](float t, int) {
    float cut = 120 + 2800 * std::exp(-t * 5 / rumble);
    lp.Run(n.Next(), cut, 0.9f);
    lp2.Run(lp.low, cut * 1.2f, 0.7f);
    float env = std::exp(-t * 3.2f / rumble) * std::min(1.0f, t * 300);
    float th = thump.Sine(30 + 90 * std::exp(-t * 12)) * std::exp(-t * 6 / rumble);
    if (c.Next() > 0.996f - 0.004f * std::exp(-t * 4)) crackle = 1;
    crackle *= 0.93f;
    // A hard crack on the attack.
    float crack = c.Next() * std::exp(-t * 90) * 1.2f;
    float body = lp2.low * 2.2f + th * 0.9f + crackle * c.Next() * 0.4f * env + crack;
    float sad = rumble > 1.4f ? tone.Triangle(620 * std::exp(-t * 1.4f)) * 0.5f *
                                    std::exp(-t * 1.8f) * std::min(1.0f, t * 20)
                              : 0;
    // The long low tail: a sub rumble that outlasts the noise.
    float tail = rumbleOsc.Sine(42 + 10 * std::exp(-t * 3)) * std::exp(-t * 2.2f / rumble) *
                 std::min(1.0f, t * 60) * 0.5f;
    // Dies away over its last 0.4 s rather than being cut by the end's short fade.
    float out = std::min(1.0f, (seconds - t) / 0.4f);
    return (body * env + sad + tail) * out * out;
  });
  return byLoudness ? FinishLoud(std::move(v), level, drive)
                    : Finish(std::move(v), level, 1, drive);
}

Pcm LockOn() {
  Osc o;
  float env = 0;
  return Finish(Render(0.7f,
                       [&](float t, int) {
                         // beep-beep-beeeep; the last one keeps its pitch as it dies away.
                         float hz = t > 0.28f ? 1760 : 1320, g = 0;
                         if (t < 0.09f || (t > 0.14f && t < 0.23f) || (t > 0.28f && t < 0.62f))
                           g = 1;
                         float s =
                             std::tanh(2 * o.Sine(hz)) + 0.2f * std::sin(2 * kPi * hz * 2 * t);
                         env += (g - env) * 0.004f;  // soft gate: no clicks between beeps
                         return s * env;
                       }),
                kAlert);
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
                kAlert);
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
                kQuiet);
}

// A pair of bombs is dropped every 0.62 s of a run: the whistle falls for the 12 frames the
// bombs fall, then they land on the city with a muffled thud, all well before the next pair.
Pcm BombsFalling() {
  Osc o, thud;
  Noise n(5);
  Svf bp, low;
  constexpr float kLand = 0.37f;
  return Finish(Render(0.58f,
                       [&](float t, int) {
                         float hz = 1900 * std::exp(-t * 1.5f);
                         float vib = 1 + 0.008f * std::sin(2 * kPi * 9 * t);
                         float s = o.Sine(hz * vib);
                         bp.Run(n.Next(), hz, 4);
                         float env = std::min(1.0f, t * 20) * (1 - Clamp(t - 0.08f));
                         float whistle = (s * 0.8f + bp.band * 0.4f) * env *
                                         (t < kLand ? 1.0f : std::exp(-(t - kLand) * 60));
                         float impact = 0;
                         if (t >= kLand) {
                           float u = t - kLand;
                           low.Run(n.Next(), 220 + 300 * std::exp(-u * 30), 0.8f);
                           impact = (low.low * 2.4f + thud.Sine(55 + 60 * std::exp(-u * 25))) *
                                    std::exp(-u * 16) * std::min(1.0f, u * 800);
                         }
                         return whistle + impact;
                       }),
                kSoft);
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
                kQuiet);
}

// A short two-note call, high then low, under half a second: it comes every few seconds, so it
// warns without nagging.
Pcm WaveAlert() {
  Osc a, b;
  Svf lp;
  return FinishLoud(Render(0.46f,
                           [&](float t, int) {
                             const bool second = t >= 0.2f;
                             const float hz = second ? 622.25f : 830.6f;
                             const float local = second ? t - 0.2f : t;
                             float s = a.Triangle(hz) * 0.7f + b.Square(hz * 2, 0.5f) * 0.12f;
                             lp.Run(s, 2400, 0.7f);
                             float env = std::min(1.0f, local * 300) * std::exp(-local * 9);
                             return lp.low * env;
                           }),
                    kAlertLoudness);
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
                kAlert);
}

}  // namespace

Pcm Effect(int id) {
  switch (id) {
    case 1:
      return ShipShot();
    case 2:
      return ExplosionSound(1.5f, 1.25f, 21, kBangLoudness, 5.0f, true);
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
      return ExplosionSound(1.5f, 1.6f, 37, kBoom, 4.5f, false);
    default:
      return JammerAlert();
  }
}

// --- Music ----------------------------------------------------------------------------------

namespace {

// Each track has its own tempo: the length of a sixteenth in samples.
constexpr int StepFor(int bpm) {
  return (kRate * 60 + bpm * 2) / (bpm * 4);
}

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

// A drum kit: kick pitch and decay, snare body and noise, hats.
struct Kit {
  float kickLow, kickHigh, kickSweep, kickDecay;
  float snareTone, snareCut, snareDecay, snareNoise;
  float hatCut, hatDecay;
};

struct Song {
  int step;  // sixteenth, samples
  Kit kit;
  std::vector<Chord> chords;           // one per bar
  std::vector<std::vector<int>> lead;  // eight eighths per bar, empty = no lead
  std::vector<float> energy;           // per bar: 1 full, below 1 a quieter section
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

void Kick(Mix& m, size_t at, float vel, const Kit& k) {
  Osc o;
  for (int i = 0; i < kRate * 4 / 10; ++i) {
    float t = i * kDt;
    float hz = k.kickLow + k.kickHigh * std::exp(-t * k.kickSweep);
    float v = std::tanh(1.6f * o.Sine(hz)) * std::exp(-t * k.kickDecay) * std::min(1.0f, t * 2000);
    m.Add(at + i, v * 0.8f * vel, 0);
  }
}

void Snare(Mix& m, size_t at, float vel, uint32_t seed, const Kit& k) {
  Noise n(seed);
  Svf f, h;
  Osc o;
  for (int i = 0; i < kRate / 4; ++i) {
    float t = i * kDt;
    f.Run(n.Next(), k.snareCut, 0.6f);
    h.Run(f.low, 400, 0.7f);
    float v = h.high * std::exp(-t * k.snareDecay) * k.snareNoise +
              o.Sine(k.snareTone * (1 + 0.3f * std::exp(-t * 40))) * std::exp(-t * 30) * 0.35f;
    m.Add(at + i, v * vel * std::min(1.0f, t * 2000), 0.05f);
  }
}

void Hat(Mix& m, size_t at, float vel, bool open, uint32_t seed, const Kit& k) {
  Noise n(seed);
  Svf f;
  int len = open ? kRate / 4 : kRate / 20;
  for (int i = 0; i < len; ++i) {
    float t = i * kDt;
    f.Run(n.Next(), k.hatCut, 0.7f);
    float v = f.high * std::exp(-t * (open ? 12.0f : k.hatDecay));
    m.Add(at + i, v * 0.2f * vel * std::min(1.0f, t * 3000), 0.3f);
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

void LeadNote(std::vector<float>& out, size_t at, int len, int midi, float width, float level) {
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
    out[at + i] += f.low * env * 0.26f * level;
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
  const int kStep = s.step, kBar = 16 * s.step;
  const Kit& kit = s.kit;
  const size_t bars = s.chords.size();
  const size_t n = bars * kBar;
  Mix m(n);
  std::vector<float> lead(n);
  uint32_t seed = 1;
  for (size_t bar = 0; bar < bars; ++bar) {
    const Chord& c = s.chords[bar];
    const float energy = bar < s.energy.size() ? s.energy[bar] : 1.0f;
    const bool quiet = energy < 1;
    size_t b0 = bar * kBar;
    bool last = bar + 1 == bars;
    bool fill = (bar % 4 == 3) && !quiet;
    // Drums; a quieter section keeps only soft hats, and a kick on the one.
    for (int step = 0; step < 16; ++step) {
      size_t at = b0 + step * kStep;
      if (quiet) {
        if (step % 4 == 2) Hat(m, at, 0.5f * energy, false, seed++, kit);
        if (step == 0 && energy > 0.5f) Kick(m, at, 0.5f, kit);
        continue;
      }
      switch (s.drumStyle) {
        case 0:
          if (step % 4 == 0) Kick(m, at, 1, kit);
          if (step == 4 || step == 12) Snare(m, at, 1, seed++, kit);
          if (step % 2 == 0) Hat(m, at, step % 4 ? 1.0f : 0.5f, step == 14, seed++, kit);
          if (fill && step >= 13) Snare(m, at, 0.6f + 0.1f * (step - 13), seed++, kit);
          break;
        case 1:
          if (step == 0 || step == 3 || step == 8 || step == 10 || (step == 14 && !last))
            Kick(m, at, 1, kit);
          if (step == 4 || step == 12) Snare(m, at, 1, seed++, kit);
          Hat(m, at, step % 2 ? 0.45f : 0.9f, step == 6, seed++, kit);
          if (fill && (step == 13 || step == 15)) Snare(m, at, 0.7f, seed++, kit);
          break;
        default:
          if (step == 0 || step == 11) Kick(m, at, 1.0f, kit);
          if (step == 8) Snare(m, at, 0.9f, seed++, kit);
          if (step % 2 == 0) Hat(m, at, step % 4 ? 0.35f : 0.6f, false, seed++, kit);
          break;
      }
    }
    // Bass: whole notes under a quieter section.
    for (int step = 0; step < 16; ++step) {
      size_t at = b0 + step * kStep;
      if (quiet) {
        if (step == 0) BassNote(m, at, kBar - kStep, c.bass, 0.2f);
      } else if (s.bassStyle == 0 && step % 2 == 0) {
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
    PadChord(m, b0, kBar - kStep, c, (s.drumStyle == 2 ? 1.6f : 1.0f) * (quiet ? 1.3f : 1.0f));
    // The third track's arpeggio.
    if (s.drumStyle == 2) {
      static const int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
      for (int step = 0; step < 16; ++step) {
        int midi = c.pad[order[step % 8]] + 12 + (step >= 8 ? 12 * (step % 2) : 0);
        Pluck(m, b0 + step * kStep, midi, (step % 4 == 0 ? 1.0f : 0.7f) * energy,
              step % 2 ? 0.4f : -0.4f);
      }
    }
    // Lead, softer in a quieter section.
    if (bar < s.lead.size() && !s.lead[bar].empty()) {
      const std::vector<int>& notes = s.lead[bar];
      for (int e = 0; e < 8; ++e) {
        int midi = notes[e];
        if (midi <= 0) continue;
        int len = 1;
        while (e + len < 8 && notes[e + len] == H) ++len;
        int dur = len * kStep * 2 - kStep / 2;
        if (last && e + len == 8) dur -= kStep;  // leave the bar's end clear for the loop
        LeadNote(lead, b0 + e * kStep * 2, dur, midi, s.leadWidth, quiet ? 0.55f : 1.0f);
      }
    }
  }
  // A quieter section is also turned down as a whole, gliding in and out over about a beat.
  float g = 1;
  for (size_t i = 0; i < n; ++i) {
    const size_t bar = i / kBar;
    const float want = bar < s.energy.size() && s.energy[bar] < 1 ? 0.6f : 1.0f;
    g += (want - g) * (4.0f / kStep / 4);
    m.l[i] *= g;
    m.r[i] *= g;
    lead[i] *= g;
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
  return Finish(std::move(inter), kMusic, 2).samples;
}

// Track 1, what a new life starts with: brisk and bright, the hook from the first bar, a
// quieter middle before the hook returns.
Song SongOne() {
  Song s;
  s.step = StepFor(132);
  s.kit = {48, 90, 32, 10, 185, 5200, 17, 0.55f, 7500, 70};
  s.drumStyle = 0;
  s.bassStyle = 0;
  s.leadWidth = 0.5f;
  const std::vector<Chord> a = {kAm, kF, kC, kG};
  for (int i = 0; i < 3; ++i) s.chords.insert(s.chords.end(), a.begin(), a.end());
  s.chords.insert(s.chords.end(), {kDm, kAm, kF, kE, kAm, kF, kC, kG, kDm, kAm, kF, kE});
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
  std::vector<std::vector<int>> calm = {{A4, H, H, H, C5, H, H, H},
                                        {A4, H, H, H, F4, H, H, H},
                                        {G4, H, H, H, E4, H, H, H},
                                        {G4, H, H, H, B4, H, H, H}};
  std::vector<std::vector<int>> melEnd = {{F5, H, E5, H, C5, H, A4, C5},
                                          {E5, H, C5, H, A4, H, C5, E5},
                                          {F5, H, A5, H, G5, F5, E5, C5},
                                          {E5, H, H, H, Gs4, H, B4, H}};
  for (auto* part : {&melA, &melA2, &melB, &calm, &melA2, &melEnd})
    s.lead.insert(s.lead.end(), part->begin(), part->end());
  s.energy.assign(s.chords.size(), 1.0f);
  for (int bar = 12; bar < 16; ++bar) s.energy[bar] = 0.45f;
  return s;
}

// Track 2: fast and pushy, a tight kit with a syncopated kick and sixteenth hats, a thin buzzy
// lead; the middle drops to hats and pads for four bars.
Song SongTwo() {
  Song s;
  s.step = StepFor(150);
  s.kit = {58, 140, 45, 16, 240, 7000, 24, 0.75f, 9000, 95};
  s.drumStyle = 1;
  s.bassStyle = 1;
  s.leadWidth = 0.25f;
  const std::vector<Chord> a = {kAm, kEm, kF, kG};
  for (int i = 0; i < 3; ++i) s.chords.insert(s.chords.end(), a.begin(), a.end());
  s.chords.insert(s.chords.end(), {kF, kG, kEm, kAm, kF, kG, kEm, kAm, kDm, kF, kG, kE});
  std::vector<std::vector<int>> melC = {{A5, H, A5, E5, H, A5, G5, E5},
                                        {G5, H, G5, E5, H, B4, D5, E5},
                                        {A5, H, A5, F5, H, A5, C6, A5},
                                        {B5, H, A5, G5, H, D5, G5, B5}};
  std::vector<std::vector<int>> melC2 = melC;
  melC2[3] = {D5, H, G5, H, B5, H, A5, G5};
  std::vector<std::vector<int>> melD = {{C6, H, A5, H, F5, H, A5, C6},
                                        {B5, H, G5, H, D5, H, G5, B5},
                                        {G5, H, E5, H, B4, H, E5, G5},
                                        {A5, H, H, H, E5, H, C5, H}};
  std::vector<std::vector<int>> calm = {{C5, H, H, H, H, H, A4, H},
                                        {D5, H, H, H, H, H, B4, H},
                                        {B4, H, H, H, H, H, G4, H},
                                        {C5, H, H, H, E5, H, H, H}};
  std::vector<std::vector<int>> melEnd = {{D5, H, F5, H, A5, H, F5, D5},
                                          {C5, H, F5, H, A5, H, G5, F5},
                                          {D5, H, G5, H, B5, H, A5, G5},
                                          {Gs5, H, H, H, E5, H, B4, H}};
  for (auto* part : {&melC, &melC2, &melD, &calm, &melC2, &melEnd})
    s.lead.insert(s.lead.end(), part->begin(), part->end());
  s.energy.assign(s.chords.size(), 1.0f);
  for (int bar = 12; bar < 16; ++bar) s.energy[bar] = 0.6f;
  return s;
}

// Track 3: slow and wide, a deep long kick and a dry snare in half time under an arpeggio; the
// arpeggio and a long-note hook open it, and its middle thins to pads and plucks.
Song SongThree() {
  Song s;
  s.step = StepFor(96);
  s.kit = {40, 70, 14, 5, 150, 3200, 12, 0.45f, 6000, 55};
  s.drumStyle = 2;
  s.bassStyle = 2;
  s.leadWidth = 0.5f;
  const std::vector<Chord> a = {kAm, kF, kG, kEm, kDm, kF, kG, kE};
  for (int i = 0; i < 2; ++i) s.chords.insert(s.chords.end(), a.begin(), a.end());
  std::vector<std::vector<int>> mel = {{E5, H, H, H, C5, H, H, H},  {A5, H, H, H, F5, H, H, H},
                                       {G5, H, H, D5, H, H, B4, H}, {E5, H, H, H, H, H, H, H},
                                       {F5, H, H, H, A5, H, H, H},  {C6, H, H, A5, H, H, F5, H},
                                       {D5, H, H, G5, H, H, B5, H}, {Gs5, H, H, H, E5, H, H, H}};
  std::vector<std::vector<int>> calm(4);
  std::vector<std::vector<int>> back(mel.begin() + 4, mel.end());
  s.lead = mel;
  s.lead.insert(s.lead.end(), calm.begin(), calm.end());
  s.lead.insert(s.lead.end(), back.begin(), back.end());
  s.energy.assign(s.chords.size(), 1.0f);
  for (int bar = 8; bar < 12; ++bar) s.energy[bar] = 0.5f;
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
