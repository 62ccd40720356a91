#include "music/synth.h"

#include <cmath>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/random.h"

namespace {

constexpr double kValuesPerMs = 44.1;
constexpr double kTwoPi = 6.283184;                 // as stored, not exact
constexpr double kSecondsPerValue = 2.2675736961451248e-05;  // 1 / 44100
constexpr double kFullScale = 32767.0;

double phase_increment(double frequency) { return frequency * kTwoPi * kSecondsPerValue; }

int16_t* new_body(int n) { return static_cast<int16_t*>(arena_alloc(2 * n)); }

// The linear frequency sweep shared by the swept generators.
struct Sweep {
  double a;  // phase
  double d;  // increment
  double e;  // change of the increment per value

  Sweep(double f0, double f1, double phase, int n)
      : a(phase), d(phase_increment(f0)), e(n > 0 ? (phase_increment(f1) - d) / n : 0.0) {}
  void advance() {
    a += d;
    d += e;
  }
};

}  // namespace

int synth_length(double ms) { return static_cast<int>(ms * kValuesPerMs); }

int16_t* synth_noise(double ms, uint32_t seed) {
  rand_seed(seed);
  int n = synth_length(ms);
  int16_t* body = new_body(n);
  if (!body) return nullptr;
  for (int i = 0; i < n; ++i) body[i] = static_cast<int16_t>(rand_next() - 16384);
  return body;
}

namespace {

int16_t sine_value(double a) { return static_cast<int16_t>(static_cast<int>(std::sin(a) * kFullScale)); }

int16_t square_value(double a) {
  double x = std::sin(a) * kFullScale;
  return static_cast<int16_t>(x > 0 ? 32767 : x < 0 ? -32767 : 0);
}

// A swept body whose value is `shape` of the phase.
int16_t* sweep_body(double f0, double f1, double phase, double ms, int16_t (*shape)(double a)) {
  int n = synth_length(ms);
  int16_t* body = new_body(n);
  if (!body) return nullptr;
  Sweep sweep(f0, f1, phase, n);
  for (int i = 0; i < n; ++i, sweep.advance()) body[i] = shape(sweep.a);
  return body;
}

}  // namespace

int16_t* synth_sine_sweep(double f0, double f1, double phase, double ms) {
  return sweep_body(f0, f1, phase, ms, sine_value);
}

int16_t* synth_square_sweep(double f0, double f1, double phase, double ms) {
  return sweep_body(f0, f1, phase, ms, square_value);
}

int16_t* synth_partials(double f0, double f1, double phase, double ms, double h0, double h1, double m0,
                        double m1, int count) {
  int n = synth_length(ms);
  int16_t* body = new_body(n);
  if (!body || count < 1) return body;
  Sweep sweep(f0, f1, phase, n);
  double rh = n > 0 ? (h1 - h0) / n : 0.0;
  double rm = n > 0 ? (m1 - m0) / n : 0.0;
  double h = h0, m = m0;
  for (int i = 0; i < n; ++i) {
    double a = sweep.a;
    int sum = sine_value(a) / count;
    double g = m;
    for (int k = 1; k <= count; ++k) {
      int term = static_cast<int16_t>(static_cast<int>(std::sin(k * h * a + a) * g * kFullScale));
      sum += term / count;
      g *= m;
    }
    body[i] = static_cast<int16_t>(sum);  // not clamped: beyond 16 bits it wraps
    sweep.advance();
    m += rm;
    h += rh;
  }
  return body;
}

int16_t* synth_noisy_sweep(double f0, double f1, double phase, double ms, uint32_t seed, int mode) {
  rand_seed(seed);
  int16_t* body = synth_sine_sweep(f0, f1, phase, ms);
  if (!body) return nullptr;
  double length = ms * kValuesPerMs;  // not truncated: the fade's step
  double step = 1.0 / length;
  double w = 1.0;
  int n = static_cast<int>(length);
  for (int i = 0; i < n; ++i) {
    double s = body[i];
    double u = rand_next() * (s * 3.0517578125e-05);  // r * s / 32768
    double v;
    if (mode == 0) v = (u - s) * w;
    else v = s > 0 ? (u - 16384.0) * w : (u + 16384.0) * w;
    body[i] = static_cast<int16_t>(static_cast<int>(v));
    w -= step;
  }
  return body;
}

void synth_normalize(int16_t* body, double ms) {
  int n = synth_length(ms);
  if (!body || n < 1) return;
  int peak = 0;
  for (int i = 0; i < n; ++i) {
    int a = std::abs(static_cast<int>(body[i]));
    if (a > peak) peak = a;
  }
  if (peak == 0) return;
  double scale = kFullScale / peak;
  for (int i = 0; i < n; ++i) body[i] = static_cast<int16_t>(static_cast<int>(body[i] * scale));
}

namespace {

// One synthesised instrument: how its body is made, how long it is, and
// whether it is scaled to full range afterwards.
struct SynthRecipe {
  int16_t* (*make)();
  double ms;
  bool normalised;
};

int16_t* make_zap() { return synth_square_sweep(220, 1, 0, 125); }
int16_t* make_noisy_drop() { return synth_noisy_sweep(440, 20, 0, 62.5, 3735928559u, 0); }
int16_t* make_noise() { return synth_noise(500, 2310708); }
int16_t* make_pad() { return synth_partials(440, 440, 0, 1750, 1.0, 1.0, 0.0, 0.9, 2); }
int16_t* make_sine_drop() { return synth_sine_sweep(220, 1, 0, 125); }
int16_t* make_organ() { return synth_partials(110, 110, 0, 250, 1.0, 1.0, 0.75, 0.0, 8); }
int16_t* make_noisy_click() { return synth_noisy_sweep(440, 20, 0, 62.5, 3735928559u, 1); }

// Indexed by the 0-based instrument index minus 24.
constexpr SynthRecipe kRecipes[] = {
    {make_zap, 125, false},          // 24: instrument 25, square sweep 220 -> 1 Hz
    {make_noisy_drop, 62.5, true},   // 25: instrument 26, noisy sweep, mode 0
    {make_noise, 500, true},         // 26: instrument 27, white noise
    {make_pad, 1750, false},         // 27: instrument 28, two partials; wraps on purpose
    {make_sine_drop, 125, false},    // 28: instrument 29, sine sweep 220 -> 1 Hz
    {make_organ, 250, true},         // 29: instrument 30, eight partials
    {make_noisy_click, 62.5, true},  // 30: instrument 31, noisy sweep, mode 1
};
constexpr int kFirstSynthInstrument = 24;
constexpr int kRecipeCount = static_cast<int>(sizeof kRecipes / sizeof kRecipes[0]);

}  // namespace

int synth_fill_sample(void* buffer, int bytes, int, int instrument, int) {
  int k = instrument - kFirstSynthInstrument;
  if (k < 0 || k >= kRecipeCount) return 0;
  const SynthRecipe& recipe = kRecipes[k];
  int16_t* body = recipe.make();
  if (!body) return 1;  // no arena memory: the sample stays silent
  if (recipe.normalised) synth_normalize(body, recipe.ms);
  int available = 2 * synth_length(recipe.ms);
  int copy = bytes < available ? bytes : available;
  if (copy > 0) std::memcpy(buffer, body, static_cast<size_t>(copy));
  return 1;
}
