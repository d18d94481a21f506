#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz.
float MidiHz(float m) {
  return 440.0f * std::pow(2.0f, (m - 69) / 12.0f);
}

// A xorshift generator: the same seed gives the same samples. The state must not be 0, which
// xorshift can never leave; as the seed's multiplier is odd, just one 32-bit seed leads there.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed * 747796405u + 2891336453u) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The top 24 bits fit a float exactly, and scaling maps them from -1 to just below 1.
    return (s_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  uint32_t s_;
};

// Correction that rounds off a waveform's jump to reduce aliasing. It is nonzero only within one
// sample step `dt` of the wrap: it climbs from 0 to 1 just before it, then from -1 back to 0 just
// after it.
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

// Each wave method returns the value at the current phase and then advances it. The pitch can thus
// change at every sample without a break in the wave, but a second call within one sample would
// double the pitch.
struct Osc {
  float phase = 0;
  float Saw(float hz) {
    float dt = hz * kDt;
    // The raw ramp jumps from 1 to -1 at the wrap. Taking off the correction brings both sides of
    // the jump to about 0.
    float v = 2 * phase - 1 - PolyBlep(phase, dt);
    Advance(dt);
    return v;
  }
  float Square(float hz, float width = 0.5f) {
    float dt = hz * kDt;
    // The square has two jumps, up at phase 0 and down at `width`, each with its own correction.
    // The fmod measures the phase from the falling edge: at phase 0.25 with width 0.25 it gives 0.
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
    // Runs from 1 at phase 0 to -1 at phase 0.5 and back. It has corners but no jumps, so it needs
    // no correction.
    float v = 4 * std::fabs(phase - 0.5f) - 1;
    Advance(hz * kDt);
    return v;
  }
  void Advance(float dt) {
    phase += dt;
    // Using floor also wraps negative steps, which EnemyShot makes while its modulator is below
    // zero.
    phase -= std::floor(phase);
  }
};

// Zero-delay-feedback state-variable filter.
struct Svf {
  // The two integrator states live on between calls, so one filter must serve one signal. Run
  // leaves its three results in low, band and high.
  float ic1 = 0, ic2 = 0;
  float low = 0, band = 0, high = 0;
  void Run(float in, float cutoff, float q) {
    // The tangent below grows without bound as the cutoff nears half the sample rate, so it is
    // held at 0.45 of the rate.
    cutoff = std::clamp(cutoff, 20.0f, kRate * 0.45f);
    float g = std::tan(kPi * cutoff / kRate);
    float k = 1.0f / q;
    // The band and low outputs depend on each other within the same sample. These factors solve
    // the two equations directly, which avoids a one-sample delay in the feedback and keeps fast
    // cutoff sweeps accurate.
    float a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    float v3 = in - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    // The trapezoidal rule stores twice the new output less the old state; storing the output
    // itself would change the filter's response.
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
constexpr float kQuiet = 0.12f, kSoft = 0.14f, kAlert = 0.17f, kBoom = 0.2f, kMusic = 0.25f;
// The effects heard most are set by their loudest 400 ms instead (LUFS, momentary): the shot
// well under the music, the explosion over it, the wave alert softer than both.
constexpr float kShotLoudness = -28, kBangLoudness = -21.5f, kAlertLoudness = -26;

// Remove DC, fade the ends so nothing clicks, scale the peak to `peak` (before the headroom).
// `drive` above 0 saturates softly first, for sounds that should be dense and loud.
Pcm Finish(std::vector<float> x, float peak, int channels = 1, float drive = 0) {
  // A high-pass filter per channel, stepping over the other channel's samples. For a constant
  // input the output shrinks by 0.995 at every step, so an offset dies away while audible pitches
  // pass.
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
    // Dividing by the peak first makes the effect of `drive` independent of the input's level, and
    // dividing by tanh(drive) keeps the peak at 1. With drive 3, a sample at half the peak rises
    // to about 0.91. The tiny start value avoids dividing by zero on silence.
    float m = 1e-9f;
    for (float v : x) m = std::max(m, std::fabs(v));
    for (float& v : x) v = std::tanh(drive * v / m) / std::tanh(drive);
  }
  size_t frames = x.size() / channels;
  // The fades last 3 ms and 20 ms but at most a quarter of the sound each, so they cannot overlap.
  // Below four frames both are 0, and then neither branch that divides by them is entered.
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
    // Fading can bring back a small offset. Subtracting a flat mean would lift the ends off zero,
    // so the mean is shaped by the same envelope: the weights add up to wsum, which makes the
    // channel's sum zero while the first and last frames stay at 0.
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
  // One peak is taken over both channels, so scaling keeps the stereo balance.
  float mx = 1e-9f;
  for (float v : x) mx = std::max(mx, std::fabs(v));
  Pcm out;
  out.channels = channels;
  out.samples.resize(x.size());
  // A sample divided by the peak lies within -1 to 1 and `peak` is below 1, so the cast cannot
  // overflow: 0.18 gives at most 5898.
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

// Calls `f` exactly once for each sample and in rising order, which the effects rely on because
// their lambdas advance captured oscillators and filters.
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
                             float click = hp.high * std::exp(-t * 400) * 0.35f;
                             float env = std::exp(-t * 14) * std::min(1.0f, t * 4000);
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
    // Held for a moment before it dies away: a roar rather than a spike, so that its loudness
    // comes with a low peak and a salvo of them still fits in the mix.
    const float hold = byLoudness ? 0.25f : 0.0f;
    float env = std::exp(-std::max(0.0f, t - hold) * 3.2f / rumble) * std::min(1.0f, t * 300);
    float th = thump.Sine(30 + 90 * std::exp(-t * 12)) * std::exp(-t * 6 / rumble);
    if (c.Next() > 0.996f - 0.004f * std::exp(-t * 4)) crackle = 1;
    crackle *= 0.93f;
    // A hard crack on the attack.
    float crack = c.Next() * std::exp(-t * 90) * (byLoudness ? 0.6f : 1.2f);
    float body =
        lp2.low * 2.2f + th * (byLoudness ? 0.6f : 0.9f) + crackle * c.Next() * 0.4f * env + crack;
    float sad = rumble > 1.4f ? tone.Triangle(620 * std::exp(-t * 1.4f)) * 0.5f *
                                    std::exp(-t * 1.8f) * std::min(1.0f, t * 20)
                              : 0;
    // The long low tail: a sub rumble that outlasts the noise.
    float tail = rumbleOsc.Sine(42 + 10 * std::exp(-t * 3)) * std::exp(-t * 2.2f / rumble) *
                 std::min(1.0f, t * 60) * 0.35f;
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
                         // Each 0.7 s whoop climbs from 420 to 900 Hz in its first 60% and falls
                         // back in the other 40%.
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
                         // Adds to the phase on top of the normal step. As `fm` lies within -2 to
                         // 2, this shifts the pitch by up to 120 Hz either way, at one and a half
                         // times the note's own rate.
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
                         // The partials are not whole multiples of one another, which makes the
                         // ping metallic. The noise burst dies five times faster than the ping and
                         // serves as the impact.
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
                         // The held value picks a pitch from 300 to 800 Hz, and a 37 Hz wobble
                         // moves it by up to 60 Hz more.
                         float hz =
                             300 + 500 * (held * 0.5f + 0.5f) + 60 * std::sin(2 * kPi * 37 * t);
                         float s = o.Square(hz, 0.3f) * 0.6f;
                         // The gate closes only to 0.2, so the signal stutters without stopping.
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
      return ExplosionSound(1.5f, 1.25f, 21, kBangLoudness, 6.0f, true);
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
  // A beat has four sixteenths, and adding half the divisor rounds to the nearest sample. At 150
  // bpm a beat lasts 0.4 s and a step 0.1 s.
  return (kRate * 60 + bpm * 2) / (bpm * 4);
}

constexpr int kRest = -1, kHold = 0;  // in a bar's eight lead slots, besides MIDI notes

struct Chord {
  int bass;    // bass root, E2..D#3
  int pad[3];  // triad voicing, G3 and up
};

enum Quality { kMajor, kMinor, kSus4, kMinor7, kMajor7, kAdd9 };

// A chord on a pitch class (C = 0) in three notes: a triad, or a seventh or an added ninth in
// place of the fifth; the bass in E2..D#3, the pad's notes each from G3 up.
Chord Triad(int root, Quality q) {
  static const int kTones[][2] = {{4, 7}, {3, 7}, {5, 7}, {3, 10}, {4, 11}, {2, 7}};
  Chord c{40 + (root - 4 + 12) % 12, {}};
  const int pcs[3] = {root, (root + kTones[q][0]) % 12, (root + kTones[q][1]) % 12};
  for (int k = 0; k < 3; ++k) c.pad[k] = 55 + (pcs[k] - 7 + 12) % 12;
  std::sort(c.pad, c.pad + 3);
  return c;
}

// A drum kit: kick pitch and decay, snare body and noise, hats.
struct Kit {
  // The kick starts at kickLow + kickHigh and sinks to kickLow; the first track's goes from 138 to
  // 48 Hz. Sweep and decay are rates per second, so larger means shorter. Songs fill the kit by
  // position, so the field order matters.
  float kickLow, kickHigh, kickSweep, kickDecay;
  float snareTone, snareCut, snareDecay, snareNoise;
  float hatCut, hatDecay;
};

// Lead instruments.
enum Voice { kPulse, kBell, kBrass, kFlute };
// Drum patterns.
enum Drums { kStraight, kDriving, kHalfTime, kSparse, kFourFloor };
// Bass patterns.
enum Bass { kEighths, kPumping, kLong, kOctaves };

// One bar: its chord, its feel and its eight lead slots (eighths).
struct Bar {
  Chord chord;
  Drums drums;
  Bass bass;
  Voice voice;
  float energy;  // 1 full; below 1 a quieter stretch
  bool arp;      // an arpeggio of the chord in sixteenths
  int lead[8];
};

struct Song {
  int step;  // sixteenth, samples
  Kit kit;
  float pulseWidth;
  int fill;      // drum fill every this many bars
  float tone;    // a low pass over the whole track (Hz), 0 for none
  float lowCut;  // a high pass over the whole track (Hz), 0 for none
  std::vector<Bar> bars;
};

// A stretch of a song with one feel: its chords (one a bar), how the lead moves over them.
struct Section {
  std::vector<Chord> chords;
  Drums drums;
  Bass bass;
  Voice voice;
  float energy;
  bool arp;
  const char* rhythm;  // eight slots: 'x' a note, '-' held, '.' rest; one pattern per bar, cycled
  int low, high;       // the lead's range (MIDI)
  uint32_t seed;
};

// Appends a section: the lead is drawn from the key's scale, landing on a chord tone at every
// note that starts a half bar and moving by steps (now and then a leap) in between; the seed
// makes every section's tune its own.
void AddSection(Song& song, const Section& s, const std::vector<int>& scale) {
  uint32_t r = s.seed * 2654435761u + 97u;
  auto next = [&r]() {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
  };
  std::vector<int> notes;
  for (int m = s.low; m <= s.high; ++m)
    if (std::find(scale.begin(), scale.end(), m % 12) != scale.end()) notes.push_back(m);
  int at = static_cast<int>(notes.size() / 2);
  const size_t patterns = std::strlen(s.rhythm) / 8;
  for (size_t b = 0; b < s.chords.size(); ++b) {
    Bar bar{s.chords[b], s.drums, s.bass, s.voice, s.energy, s.arp, {}};
    const char* rh = s.rhythm + 8 * (b % patterns);
    for (int e = 0; e < 8; ++e) {
      if (rh[e] == '-') {
        bar.lead[e] = kHold;
        continue;
      }
      if (rh[e] == '.') {
        bar.lead[e] = kRest;
        continue;
      }
      if (e % 4 == 0) {
        // The chord tone nearest the line so far.
        int best = at, dist = 1000;
        for (int i = 0; i < static_cast<int>(notes.size()); ++i)
          for (int k = 0; k < 3; ++k)
            if (notes[i] % 12 == bar.chord.pad[k] % 12 && std::abs(i - at) < dist) {
              dist = std::abs(i - at);
              best = i;
            }
        at = best;
      } else {
        const uint32_t v = next() % 10;
        const int move = v < 3 ? 1 : (v < 6 ? -1 : (v < 8 ? 2 : -2)) * (v == 9 ? 2 : 1);
        at = std::clamp(at + move, 0, static_cast<int>(notes.size()) - 1);
      }
      bar.lead[e] = notes[static_cast<size_t>(at)];
    }
    song.bars.push_back(bar);
  }
}

struct Mix {
  std::vector<float> l, r;
  explicit Mix(size_t n) : l(n), r(n) {}
  void Add(size_t i, float v, float pan) {
    if (i >= l.size()) return;
    l[i] += v * (1 - pan);
    r[i] += v * (1 + pan);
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
    // Low-pass and then high-pass leave a band of noise from 400 Hz up to snareCut. The sine below
    // adds the drum's body, starting 1.3 times its final pitch.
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
  // The extra 1/40 s is a straight fade to zero after the held part, so a note ends without a
  // click even when the next follows closely.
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

// One lead note in the given voice: a pulse with a saw an octave's hair apart (the bright
// arcade lead), an FM bell, a brassy stack of detuned saws, or a breathy flute.
void LeadNote(std::vector<float>& out, size_t at, int len, int midi, Voice voice, float width,
              float level, uint32_t seed) {
  Osc a, b, c, mod;
  Svf f;
  Noise breath(seed);
  float hz = MidiHz(static_cast<float>(midi));
  int total = len + kRate / (voice == kBell ? 3 : 10);
  for (int i = 0; i < total && at + i < out.size(); ++i) {
    float t = i * kDt;
    float vib = 1 + 0.005f * std::sin(2 * kPi * 5.5f * t) * Clamp01(t * 4 - 0.6f);
    float s = 0, env = std::min(1.0f, t * 300);
    switch (voice) {
      case kPulse:
        s = a.Square(hz * vib, width) * 0.6f + b.Saw(hz * vib * 1.004f) * 0.4f;
        f.Run(s, 900 + 2600 * std::exp(-t * 6), 1.0f);
        s = f.low;
        env *= 0.75f + 0.25f * std::exp(-t * 5);
        break;
      case kBell: {
        // Two-operator FM, the index falling: a struck, glassy tone.
        float m = mod.Sine(hz * 3.5f) * (2.5f * std::exp(-t * 7) + 0.3f);
        a.Advance(m * hz * kDt);
        s = a.Sine(hz) * 0.8f + b.Sine(hz * 2.001f) * 0.2f * std::exp(-t * 4);
        env *= std::exp(-t * 2.8f);
        break;
      }
      case kBrass: {
        s = a.Saw(hz * vib * 0.997f) + b.Saw(hz * vib * 1.006f) + c.Saw(hz * vib * 0.5f) * 0.5f;
        float swell = Clamp01(t * 12);
        f.Run(s, 500 + 2400 * swell * (0.7f + 0.3f * std::exp(-t * 3)), 1.4f);
        s = f.low * 0.45f;
        env *= 0.85f + 0.15f * swell;
        break;
      }
      case kFlute: {
        float vibF = 1 + 0.008f * std::sin(2 * kPi * 5 * t) * Clamp01(t * 3 - 0.3f);
        f.Run(breath.Next(), hz * 2, 6);
        s = a.Triangle(hz * vibF) * 0.85f + b.Sine(hz * 2 * vibF) * 0.1f + f.band * 0.25f;
        env *= Clamp01(t * 25);
        break;
      }
    }
    if (i >= len) env *= std::exp(-(i - len) * kDt * (voice == kBell ? 8 : 30));
    out[at + i] += s * env * 0.32f * level;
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
      // Left and right get different oscillators and filters, which makes the chord wide. For that
      // reason the samples go straight into the two channels, with the same end check as Mix::Add.
      float sl = o[0].Saw(hz * 0.996f) + o[1].Saw(hz * 1.003f) * 0.7f;
      float sr = o[2].Saw(hz * 1.007f);  // the right side detuned the other way
      fl.Run(sl, 1400, 0.7f);
      fr.Run(sr * 1.2f, 1400, 0.7f);
      // The slow quarter-second attack and the tail past `len` let neighbouring bars blend into
      // each other.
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

void DrumBar(Mix& m, size_t b0, int kStep, const Bar& bar, bool fill, bool last, uint32_t& seed,
             const Kit& kit) {
  const bool quiet = bar.energy < 1;
  for (int step = 0; step < 16; ++step) {
    size_t at = b0 + step * kStep;
    if (quiet) {
      if (step % 4 == 2) Hat(m, at, 0.5f * bar.energy, false, seed++, kit);
      if (step == 0 && bar.energy > 0.5f) Kick(m, at, 0.5f, kit);
      continue;
    }
    switch (bar.drums) {
      case kStraight:
        if (step % 4 == 0) Kick(m, at, 1, kit);
        if (step == 4 || step == 12) Snare(m, at, 1, seed++, kit);
        if (step % 2 == 0) Hat(m, at, step % 4 ? 1.0f : 0.5f, step == 14, seed++, kit);
        if (fill && step >= 13) Snare(m, at, 0.6f + 0.1f * (step - 13), seed++, kit);
        break;
      case kDriving:
        if (step == 0 || step == 3 || step == 8 || step == 10 || (step == 14 && !last))
          Kick(m, at, 1, kit);
        if (step == 4 || step == 12) Snare(m, at, 1, seed++, kit);
        Hat(m, at, step % 2 ? 0.45f : 0.9f, step == 6, seed++, kit);
        if (fill && (step == 13 || step == 15)) Snare(m, at, 0.7f, seed++, kit);
        break;
      case kHalfTime:
        if (step == 0 || step == 11) Kick(m, at, 1.0f, kit);
        if (step == 8) Snare(m, at, 0.9f, seed++, kit);
        if (step % 2 == 0) Hat(m, at, step % 4 ? 0.35f : 0.6f, false, seed++, kit);
        if (fill && step >= 12 && step % 2 == 0) Snare(m, at, 0.5f, seed++, kit);
        break;
      case kSparse:
        if (step == 0 || step == 10) Kick(m, at, 0.8f, kit);
        if (step == 12) Snare(m, at, 0.5f, seed++, kit);
        if (step % 4 == 2) Hat(m, at, 0.6f, false, seed++, kit);
        break;
      case kFourFloor:
        if (step % 4 == 0) Kick(m, at, 1, kit);
        if (step == 4 || step == 12) Snare(m, at, 0.8f, seed++, kit);
        if (step % 4 == 2) Hat(m, at, 0.9f, true, seed++, kit);
        if (step % 2 == 1) Hat(m, at, 0.35f, false, seed++, kit);
        if (fill && step >= 12) Snare(m, at, 0.5f + 0.1f * (step - 12), seed++, kit);
        break;
    }
  }
}

void BassBar(Mix& m, size_t b0, int kStep, const Bar& bar) {
  // The second half of a bar moves to another tone of the chord (which one follows the tune),
  // so that bars on the same chord do not all sound alike.
  const int tone = bar.chord.pad[static_cast<size_t>(std::max(1, bar.lead[0])) % 3];
  int other = (tone - bar.chord.bass + 120) % 12;
  if (other == 0) other = 7;
  for (int step = 0; step < 16; ++step) {
    size_t at = b0 + step * kStep;
    const int root = bar.chord.bass + (step >= 8 ? other : 0);
    if (bar.energy < 1) {
      if (step == 0) BassNote(m, at, 16 * kStep - kStep, root, 0.2f);
      continue;
    }
    switch (bar.bass) {
      case kEighths:
        if (step % 2 == 0)
          BassNote(m, at, kStep * 2 - kStep / 3, root + ((step % 8 == 6) ? 12 : 0), 0.8f);
        break;
      case kPumping:
        if (step % 4 != 1)
          BassNote(m, at, kStep - kStep / 4, root + ((step % 4 == 3) ? 12 : 0), 1.0f);
        break;
      case kLong:
        if (step == 0 || step == 8 || step == 14)
          BassNote(m, at, step == 14 ? kStep * 2 : kStep * 6, root + (step == 14 ? 12 : 0), 0.5f);
        break;
      case kOctaves:
        if (step % 2 == 0)
          BassNote(m, at, kStep + kStep / 2, root + (step % 4 == 2 ? 12 : 0), 0.6f);
        break;
    }
  }
}

std::vector<int16_t> RenderSong(const Song& s) {
  const int kStep = s.step, kBar = 16 * s.step;
  const Kit& kit = s.kit;
  const size_t bars = s.bars.size();
  const size_t n = bars * kBar;
  Mix m(n);
  std::vector<float> lead(n);
  uint32_t seed = 1;
  for (size_t b = 0; b < bars; ++b) {
    const Bar& bar = s.bars[b];
    const bool quiet = bar.energy < 1;
    const size_t b0 = b * kBar;
    const bool last = b + 1 == bars;
    DrumBar(m, b0, kStep, bar, static_cast<int>(b) % s.fill == s.fill - 1 && !quiet, last, seed,
            kit);
    BassBar(m, b0, kStep, bar);
    PadChord(m, b0, kBar - kStep, bar.chord, (bar.arp ? 1.5f : 1.0f) * (quiet ? 1.3f : 1.0f));
    if (bar.arp) {
      static const int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
      for (int step = 0; step < 16; ++step) {
        int midi = bar.chord.pad[order[step % 8]] + 12 + (step >= 8 ? 12 * (step % 2) : 0);
        Pluck(m, b0 + step * kStep, midi,
              (step % 4 == 0 ? 1.0f : 0.7f) * std::min(1.0f, bar.energy), step % 2 ? 0.4f : -0.4f);
      }
    }
    for (int e = 0; e < 8; ++e) {
      int midi = bar.lead[e];
      if (midi <= 0) continue;
      int len = 1;
      while (e + len < 8 && bar.lead[e + len] == kHold) ++len;
      int dur = len * kStep * 2 - kStep / 2;
      if (last && e + len == 8) dur -= kStep;  // leave the bar's end clear for the loop
      LeadNote(lead, b0 + e * kStep * 2, dur, midi, bar.voice, s.pulseWidth, quiet ? 0.55f : 1.0f,
               seed++);
    }
  }
  // A quieter stretch is also turned down as a whole, gliding in and out over about a beat.
  float g = 1;
  for (size_t i = 0; i < n; ++i) {
    const float want = s.bars[i / kBar].energy < 1 ? 0.6f : 1.0f;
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
  Svf tl, tr, hl, hr;
  for (size_t i = 0; i < n; ++i) {
    if (s.tone > 0) {
      tl.Run(m.l[i], s.tone, 0.6f);
      tr.Run(m.r[i], s.tone, 0.6f);
      m.l[i] = tl.low;
      m.r[i] = tr.low;
    }
    if (s.lowCut > 0) {
      hl.Run(m.l[i], s.lowCut, 0.6f);
      hr.Run(m.r[i], s.lowCut, 0.6f);
      m.l[i] = hl.high;
      m.r[i] = hr.high;
    }
  }
  std::vector<float> inter(n * 2);
  for (size_t i = 0; i < n; ++i) {
    inter[2 * i] = std::tanh(m.l[i] * 0.9f);
    inter[2 * i + 1] = std::tanh(m.r[i] * 0.9f);
  }
  return Finish(std::move(inter), kMusic, 2).samples;
}

std::vector<Chord> Chords(std::initializer_list<std::pair<int, Quality>> list) {
  std::vector<Chord> v;
  for (const auto& [root, q] : list) v.push_back(Triad(root, q));
  return v;
}

// Pitch classes.
constexpr int C = 0, Cs = 1, D = 2, Ds = 3, E = 4, F = 5, Fs = 6, G = 7, Gs = 8, A = 9, As = 10,
              B = 11;

// Track 1, what a player hears nearly all the time: A minor at 126 bpm, two minutes in six
// sections. The bright pulse lead states the theme twice and then the chorus; a bridge turns to
// the relative major over an arpeggio with the bell; a quiet stretch for the flute; the theme
// comes back in the brass over a four-on-the-floor; the chorus again, and a close that leads
// back to the top.
Song SongOne() {
  Song s;
  s.step = StepFor(126);
  s.kit = {48, 90, 32, 10, 185, 5200, 17, 0.55f, 7500, 70};
  s.pulseWidth = 0.5f;
  s.fill = 4;
  s.tone = 0;
  s.lowCut = 0;
  const std::vector<int> minor = {A, B, C, D, E, F, G, Gs};
  auto add = [&](std::initializer_list<std::pair<int, Quality>> chords, Drums d, Bass b, Voice v,
                 float energy, bool arp, const char* rhythm, int low, int high, uint32_t seed) {
    AddSection(s, {Chords(chords), d, b, v, energy, arp, rhythm, low, high, seed}, minor);
  };
  add({{A, kMinor},
       {F, kMajor},
       {C, kMajor},
       {G, kMajor},
       {A, kMinor},
       {F, kMajor},
       {D, kMinor},
       {E, kMajor}},
      kStraight, kEighths, kPulse, 1, false, "x-x-xx-xx-x.x-x-x-xx-xxx-x-x--x.", 64, 81, 11);
  add({{A, kMinor},
       {C, kMajor},
       {G, kMajor},
       {D, kMinor},
       {F, kMajor},
       {C, kMajor},
       {B, kSus4},
       {E, kMajor}},
      kStraight, kEighths, kPulse, 1, false, "x-x-xx-xx.x-x-x-x-xxx-x.x-xxx---", 64, 81, 12);
  add({{F, kMajor7},
       {G, kMajor},
       {E, kMinor7},
       {A, kMinor},
       {D, kMinor7},
       {G, kMajor},
       {C, kMajor7},
       {E, kSus4}},
      kDriving, kPumping, kPulse, 1, false, "x--xx-x-x-xxx---x--xx-xxx-x-x---", 69, 86, 21);
  add({{C, kAdd9},
       {G, kMajor},
       {A, kMinor7},
       {E, kMinor},
       {F, kAdd9},
       {C, kMajor},
       {D, kMinor7},
       {G, kSus4}},
      kHalfTime, kLong, kBell, 1, true, "x---x---x--x--x-", 67, 84, 31);
  add({{D, kMinor},
       {A, kMinor},
       {As, kMajor},
       {F, kMajor},
       {D, kMinor},
       {A, kMinor},
       {G, kMajor},
       {E, kMajor}},
      kSparse, kLong, kFlute, 0.7f, false, "x-------x---x---", 62, 76, 41);
  add({{A, kMinor7},
       {D, kMinor},
       {G, kMajor},
       {C, kMajor7},
       {F, kMajor},
       {D, kMinor7},
       {E, kSus4},
       {E, kMajor}},
      kFourFloor, kOctaves, kBrass, 1, false, "x-xxx-x-x-x.xxx-x-xx-x-xx-xx----", 64, 81, 51);
  add({{D, kMinor7},
       {A, kMinor7},
       {F, kMajor7},
       {G, kAdd9},
       {E, kMinor7},
       {A, kMinor},
       {D, kMinor},
       {E, kMajor}},
      kDriving, kPumping, kPulse, 1, false, "x--xx-x-x-xxx---x--xx-xxx-x-x---", 69, 86, 22);
  add({{F, kMajor},
       {D, kMinor},
       {C, kMajor},
       {G, kMajor},
       {F, kMajor},
       {D, kMinor},
       {E, kSus4},
       {E, kMajor}},
      kStraight, kEighths, kPulse, 1, false, "x-x-x-x-x---x---x-xxx-x-x-------", 64, 81, 61);
  return s;
}

// Track 2: fast and pushy, F# minor at 152 bpm, a tight kit with a syncopated kick and sixteenth
// hats under a brass lead; its middle drops to pads and the bell, then a thin pulse takes over.
Song SongTwo() {
  Song s;
  s.step = StepFor(152);
  s.kit = {58, 140, 45, 16, 240, 7000, 24, 0.75f, 9000, 95};
  s.pulseWidth = 0.25f;
  s.fill = 4;
  s.tone = 0;
  s.lowCut = 110;
  const std::vector<int> minor = {Fs, Gs, A, B, Cs, D, E, F};
  auto add = [&](std::initializer_list<std::pair<int, Quality>> chords, Drums d, Bass b, Voice v,
                 float energy, bool arp, const char* rhythm, int low, int high, uint32_t seed) {
    AddSection(s, {Chords(chords), d, b, v, energy, arp, rhythm, low, high, seed}, minor);
  };
  add({{Fs, kMinor},
       {D, kMajor},
       {A, kMajor},
       {E, kMajor},
       {B, kMinor},
       {Cs, kMinor},
       {D, kMajor},
       {Cs, kMajor}},
      kDriving, kPumping, kBrass, 1, false, "x-xx-x-xx-x-xxx-", 66, 83, 101);
  add({{D, kMajor},
       {E, kMajor},
       {Cs, kMinor7},
       {Fs, kMinor},
       {B, kMinor7},
       {E, kMajor},
       {A, kMajor},
       {Cs, kSus4}},
      kDriving, kPumping, kBrass, 1, false, "xx-x-xx-x---x-x-", 70, 88, 102);
  add({{A, kMajor},
       {Cs, kMinor},
       {D, kMajor},
       {E, kMajor},
       {B, kMinor},
       {Fs, kMinor},
       {B, kSus4},
       {Cs, kMajor}},
      kHalfTime, kLong, kBell, 0.6f, true, "x---x--x", 66, 83, 103);
  add({{Fs, kMinor},
       {E, kMajor},
       {D, kMajor},
       {Cs, kMinor},
       {B, kMinor},
       {D, kMajor},
       {E, kSus4},
       {Cs, kMajor}},
      kFourFloor, kOctaves, kPulse, 1, false, "x-x-xxx-x-xx-x--", 70, 88, 104);
  return s;
}

// Track 3: slow and wide, E-flat major at 92 bpm, a deep long kick and a dry snare in half time
// under an arpeggio, its top softened; the flute carries the tune and the bell answers it.
Song SongThree() {
  Song s;
  s.step = StepFor(92);
  s.kit = {40, 70, 14, 5, 150, 3200, 12, 0.45f, 6000, 55};
  s.pulseWidth = 0.5f;
  s.fill = 8;
  s.tone = 3500;
  s.lowCut = 0;
  const std::vector<int> major = {Ds, F, G, Gs, As, C, D};
  auto add = [&](std::initializer_list<std::pair<int, Quality>> chords, Drums d, Bass b, Voice v,
                 float energy, bool arp, const char* rhythm, int low, int high, uint32_t seed) {
    AddSection(s, {Chords(chords), d, b, v, energy, arp, rhythm, low, high, seed}, major);
  };
  add({{Ds, kMajor},
       {As, kMajor},
       {C, kMinor},
       {Gs, kMajor},
       {Ds, kMajor},
       {G, kMinor},
       {Gs, kMajor},
       {As, kSus4}},
      kHalfTime, kLong, kFlute, 1, true, "x---x-x-x-----x-", 63, 80, 201);
  add({{C, kMinor7},
       {Gs, kMajor7},
       {Ds, kAdd9},
       {As, kMajor},
       {F, kMinor7},
       {G, kMinor},
       {Gs, kMajor7},
       {As, kMajor}},
      kHalfTime, kLong, kBell, 1, true, "x-x-x---x---x-x-", 67, 84, 202);
  add({{Gs, kMajor},
       {As, kMajor},
       {G, kMinor},
       {C, kMinor},
       {F, kMinor},
       {As, kMajor},
       {Ds, kSus4},
       {As, kMajor}},
      kSparse, kLong, kFlute, 0.55f, false, "x-------", 63, 80, 203);
  return s;
}

}  // namespace

// Any number other than 1 or 2 gives the third track. RenderSong returns bare interleaved samples,
// so the channel count has to be set here.
Pcm Track(int n) {
  Pcm p;
  p.channels = 2;
  p.samples = RenderSong(n == 1 ? SongOne() : (n == 2 ? SongTwo() : SongThree()));
  return p;
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  std::vector<uint8_t> v;
  // Writes the low byte first by shifting, so the file is little-endian whatever the host's byte
  // order.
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
  // The sample count already includes both channels, so it is multiplied only by the two bytes of
  // a sample.
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  v.reserve(44 + dataBytes);
  const uint32_t block = static_cast<uint32_t>(pcm.channels * 2);
  tag("RIFF");
  // The size leaves out the first 8 bytes of the file. For 1000 mono samples the data is 2000
  // bytes, this field 2036 and the file 2044.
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
