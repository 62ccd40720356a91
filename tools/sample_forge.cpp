#include "tools/sample_forge.h"

#include <cmath>

#include "runtime/random.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A body being made: values in -1..1 (roughly; `finish` scales to the peak).
struct Work {
  std::vector<double> v;
  double rate;
  double pitch;
};

double noise() { return rand_next() / 16383.5 - 1.0; }

// Seconds of value i.
double at(const Work& w, size_t i) { return i / w.rate; }

// Band-limited sawtooth: the harmonics of f below `limit` Hz, each shaped by
// `tilt(k)` on top of the saw's 1/k.
template <typename Tilt>
double saw(double phase, double f, double limit, Tilt tilt) {
  double s = 0.0;
  for (int k = 1; k * f < limit; ++k) s += std::sin(k * phase) / k * tilt(k);
  return s * (2.0 / kPi);
}

// One-pole filters; `c` is the cut-off in Hz.
struct OnePole {
  double state = 0.0;
  double low(double x, double c, double rate) {
    double a = 1.0 - std::exp(-kTwoPi * c / rate);
    state += a * (x - state);
    return state;
  }
  double high(double x, double c, double rate) { return x - low(x, c, rate); }
};

// State-variable band-pass: centre `c` Hz, damping `q` (smaller rings more).
struct BandPass {
  double low = 0.0, band = 0.0;
  double run(double x, double c, double q, double rate) {
    double f = 2.0 * std::sin(kPi * std::fmin(c, rate / 6.0) / rate);
    low += f * band;
    double high = x - low - q * band;
    band += f * high;
    return band;
  }
};

// A sine whose pitch falls from base + drop to base with time constant tau:
// the body of every drum.
struct FallingSine {
  double phase = 0.0;
  double next(double t, double rate, double base, double drop, double tau) {
    phase += kTwoPi * (base + drop * std::exp(-t / tau)) / rate;
    return std::sin(phase);
  }
};

// The six detuned square oscillators of a metal cymbal, summed to -1..1.
double metal(double t, double scale) {
  static const double kHz[6] = {263.0, 400.0, 421.0, 474.0, 587.0, 845.0};
  double s = 0.0;
  for (double hz : kHz) s += std::sin(kTwoPi * hz * scale * t) >= 0.0 ? 1.0 : -1.0;
  return s / 6.0;
}

// Scales the work to `peak` of full scale and stores it in `bits` bits. A
// body that does not loop fades to silence over its last 4 ms, so a voice
// that plays it to the end stops without a step.
void finish(Work& w, int bits, double level, bool loops, ForgedBody* body) {
  if (!loops) {
    const size_t tail = static_cast<size_t>(0.004 * w.rate);
    for (size_t k = 0; k < tail && k < w.v.size(); ++k) w.v[w.v.size() - 1 - k] *= static_cast<double>(k) / tail;
  }
  double peak = 0.0;
  for (double x : w.v) peak = std::fmax(peak, std::fabs(x));
  double scale = peak > 0.0 ? level * 32767.0 / peak : 0.0;
  body->values.resize(w.v.size());
  for (size_t i = 0; i < w.v.size(); ++i) {
    double x = w.v[i] * scale;
    if (bits == 8) x = std::round(x / 256.0) * 256.0;
    x = std::fmax(-32768.0, std::fmin(bits == 8 ? 32512.0 : 32767.0, std::round(x)));
    body->values[i] = static_cast<int16_t>(x);
  }
  body->bits = bits;
}

void make(Work* w, double seconds) { w->v.assign(static_cast<size_t>(seconds * w->rate + 0.5), 0.0); }

// Loops the whole body, which holds whole cycles of every voice.
void loop_whole(ForgedBody* body) {
  body->loop = BodyLoop::Forward;
  body->loop_start = 0;
  body->loop_end = static_cast<uint32_t>(body->values.size());
}

// Cycles of the pitch that fit in `values` values (rounded).
double cycles(const Work& w, size_t values) { return std::round(w.pitch * values / w.rate); }

// ---- pitched, looping --------------------------------------------------------

// Three saws one cycle per loop apart: at 440 Hz over 0.2 s they sit 5 Hz
// (about 20 cents) apart and beat slowly, and every voice closes its loop.
void detuned_saws(Work* w, double seconds, double limit, double (*tilt)(double k_hz)) {
  make(w, seconds);
  double c = cycles(*w, w->v.size());
  for (int voice = -1; voice <= 1; ++voice) {
    double f = (c + voice) * w->rate / w->v.size();
    for (size_t i = 0; i < w->v.size(); ++i) {
      double phase = kTwoPi * f * at(*w, i) + voice * 2.1;
      w->v[i] += saw(phase, f, limit, [&](int k) { return tilt(k * f); });
    }
  }
}

double bright(double) { return 1.0; }
double warm(double hz) { return 1.0 / (1.0 + (hz / 1800.0) * (hz / 1800.0)); }

// A soft "aah" over a body pitched at 220 Hz: the fundamental and the octave
// carry the voice (on top of the saw's 1/k the harmonics fall as 1, 0.74,
// 0.42, 0.24 ...), and a little of the vowel's formant near 1.1 kHz gives it
// breath without a whistle on the twelfth.
double sung(double hz) {
  double k = hz / 220.0;
  double d = (hz - 1100.0) / 300.0;
  return k * (1.0 / (1.0 + 0.35 * (k - 1.0) * (k - 1.0)) + 0.06 * std::exp(-d * d));
}

// One cycle of a fixed waveform, `period` values long.
template <typename Shape>
void one_cycle(Work* w, Shape shape) {
  size_t period = static_cast<size_t>(std::round(w->rate / w->pitch));
  w->v.resize(period);
  for (size_t i = 0; i < period; ++i) w->v[i] = shape(kTwoPi * i / period);
}

void pulse(Work* w) {
  make(w, 0.1);
  double f = cycles(*w, w->v.size()) * w->rate / w->v.size();
  const double duty = 0.3;
  for (size_t i = 0; i < w->v.size(); ++i) {
    double phase = kTwoPi * f * at(*w, i);
    double s = 0.0;
    for (int k = 1; k * f < 7000.0; ++k)
      s += 2.0 / (k * kPi) * std::sin(k * kPi * duty) * std::cos(k * phase - k * kPi * duty);
    w->v[i] = s;
  }
}

// ---- pitched, decaying -------------------------------------------------------

// A sine modulated at its own frequency (harmonic, so the note is clear)
// with a falling index, plus two glockenspiel partials that die quickly.
void fm_bell(Work* w) {
  make(w, 0.9);
  for (size_t i = 0; i < w->v.size(); ++i) {
    double t = at(*w, i);
    double f = w->pitch;
    double index = 1.8 * std::exp(-t / 0.2) + 0.2;
    double tone = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * f * t));
    double glock = 0.35 * std::sin(kTwoPi * f * 2.76 * t) * std::exp(-t / 0.15) +
                   0.2 * std::sin(kTwoPi * f * 5.4 * t) * std::exp(-t / 0.05);
    double attack = std::fmin(1.0, t / 0.002);
    w->v[i] = attack * (tone * std::exp(-t / 0.33) + glock);
  }
}

// Delay-line pluck: noise in a line of `period` values, each pass averaged
// with its neighbour (a half-value longer delay: the table's pitch says so).
void pluck(Work* w) {
  make(w, 0.7);
  rand_seed(4041);
  const size_t period = 100;
  for (size_t i = 0; i < w->v.size(); ++i) {
    if (i < period) {
      w->v[i] = noise();
    } else {
      size_t j = i - period;
      double before = j ? w->v[j - 1] : 0.0;
      w->v[i] = 0.996 * 0.5 * (w->v[j] + before);
    }
  }
  // Soften the bright noise burst of the first pass.
  OnePole lp;
  for (double& x : w->v) x = lp.low(x, 5000.0, w->rate);
}

void stab(Work* w, double third) {
  make(w, 0.35);
  const double steps[4] = {0.0, third, 7.0, 12.0};
  for (double step : steps) {
    for (int detune = -1; detune <= 1; detune += 2) {
      double f = w->pitch * std::pow(2.0, (step + detune * 0.06) / 12.0);
      for (size_t i = 0; i < w->v.size(); ++i) {
        double t = at(*w, i);
        w->v[i] += saw(kTwoPi * f * t + detune, f, 7000.0, [&](int k) { return 1.0 / (1.0 + k * f / 2500.0); });
      }
    }
  }
  for (size_t i = 0; i < w->v.size(); ++i) {
    double t = at(*w, i);
    w->v[i] *= std::fmin(1.0, t / 0.001) * std::exp(-t / 0.11);
  }
}

// ---- drums -------------------------------------------------------------------

// `seconds` of values, the noise seeded with `seed`, value i = voice(t) at
// t = i / rate seconds.
template <typename Voice>
void fill(Work* w, double seconds, uint32_t seed, Voice voice) {
  make(w, seconds);
  rand_seed(seed);
  for (size_t i = 0; i < w->v.size(); ++i) w->v[i] = voice(at(*w, i));
}

void kick_punch(Work* w) {
  FallingSine osc;
  fill(w, 0.35, 1212, [&](double t) {
    double body = osc.next(t, w->rate, 48.0, 140.0, 0.03) * std::exp(-t / 0.25);
    return std::tanh(1.6 * (body + 0.5 * noise() * std::exp(-t / 0.002)));
  });
}

// The big kick: a click of filtered noise for the attack, then a sine whose
// pitch falls from 170 Hz and settles near 50 Hz, driven a little into
// saturation for punch.
void big_kick(Work* w) {
  FallingSine osc;
  OnePole lp;
  fill(w, 0.4, 2424, [&](double t) {
    double body = osc.next(t, w->rate, 50.0, 120.0, 0.03) * std::exp(-t / 0.16);
    double click = 0.6 * lp.low(noise(), 5000.0, w->rate) * std::exp(-t / 0.0015);
    return std::tanh(1.8 * (body + click)) * std::fmin(1.0, t / 0.0003);
  });
}

// Two tuned heads and a noise burst kept below 9 kHz: body first, then the
// wires.
void snare(Work* w) {
  OnePole hp, lp1, lp2;
  FallingSine osc;
  fill(w, 0.3, 1313, [&](double t) {
    double body = osc.next(t, w->rate, 180.0, 60.0, 0.015);
    double tone = 0.9 * body * std::exp(-t / 0.07) + 0.35 * std::sin(osc.phase * 1.72) * std::exp(-t / 0.04);
    double wires = lp2.low(lp1.low(hp.high(noise(), 900.0, w->rate), 9000.0, w->rate), 9000.0, w->rate);
    return std::tanh(1.3 * (tone + 0.75 * wires * std::exp(-t / 0.09))) * std::fmin(1.0, t / 0.0005);
  });
}

// Three quick bursts 10 ms apart, then a tail.
void clap(Work* w) {
  BandPass bp;
  fill(w, 0.3, 1414, [&](double t) {
    double env = 0.0;
    for (double start : {0.0, 0.010, 0.020})
      if (t >= start) env = std::fmax(env, std::exp(-(t - start) / 0.004));
    if (t >= 0.030) env = std::fmax(env, 0.8 * std::exp(-(t - 0.030) / 0.07));
    return env * bp.run(noise(), 1100.0, 0.7, w->rate);
  });
}

// Metal and noise through two high-passes at `cut` Hz and a low-pass at
// `top` Hz, decaying over `decay` s.
void cymbal(Work* w, double seconds, uint32_t seed, double scale, double noise_level, double cut, double top,
            double decay) {
  OnePole hp1, hp2, lp1, lp2;
  fill(w, seconds, seed, [&](double t) {
    double x = 0.6 * metal(t, scale) + noise_level * noise();
    x = hp2.high(hp1.high(x, cut, w->rate), cut, w->rate);
    x = lp2.low(lp1.low(x, top, w->rate), top, w->rate);
    return x * std::fmin(1.0, t / 0.0005) * std::exp(-t / decay);
  });
}

void ride(Work* w) {
  OnePole hp;
  fill(w, 0.8, 1818, [&](double t) {
    double ping = 0.0;
    for (double hz : {2430.0, 3100.0, 4200.0, 5300.0}) ping += std::sin(kTwoPi * hz * t);
    return (0.25 * ping + 0.4 * hp.high(noise(), 4000.0, w->rate)) * std::exp(-t / 0.35);
  });
}

void tom(Work* w) {
  FallingSine osc;
  fill(w, 0.4, 1919, [&](double t) {
    double body = osc.next(t, w->rate, w->pitch, 0.6 * w->pitch, 0.04);
    return body * std::exp(-t / 0.15) + 0.3 * noise() * std::exp(-t / 0.004);
  });
}

void shaker(Work* w) {
  OnePole hp, lp1, lp2;
  fill(w, 0.09, 2020, [&](double t) {
    double env = t < 0.015 ? t / 0.015 : std::exp(-(t - 0.015) / 0.02);
    return env * lp2.low(lp1.low(hp.high(noise(), 4000.0, w->rate), 10000.0, w->rate), 10000.0, w->rate);
  });
}

void rim(Work* w) {
  fill(w, 0.05, 2121, [&](double t) {
    double tone = 0.6 * std::sin(kTwoPi * 1700.0 * t) + 0.5 * std::sin(kTwoPi * 480.0 * t);
    return tone * std::exp(-t / 0.006) + 0.5 * noise() * std::exp(-t / 0.002);
  });
}

// One bar (16 rows at 140 BPM) of noise whose band climbs from 300 Hz to
// 6 kHz and grows louder.
void riser(Work* w) {
  const double seconds = 16 * 6 * 787 / 44100.0;
  BandPass bp;
  fill(w, seconds, 2222, [&](double t) {
    double u = t / seconds;
    double fade = std::fmin(1.0, (seconds - t) / 0.02);
    return (0.1 + 0.9 * u * u) * fade * bp.run(noise(), 300.0 * std::pow(20.0, u), 0.5, w->rate);
  });
}

void impact(Work* w) {
  OnePole lp;
  FallingSine osc;
  fill(w, 1.0, 2323, [&](double t) {
    double boom = osc.next(t, w->rate, 35.0, 60.0, 0.08) * std::exp(-t / 0.4);
    double burst = 0.6 * lp.low(noise(), 800.0, w->rate) * std::exp(-t / 0.06);
    return std::tanh(1.4 * (boom + 3.0 * burst));
  });
}

}  // namespace

bool forge_body(const SongInstrument& instrument, ForgedBody* body) {
  if (instrument.source != BodySource::Formula) return false;
  Work w{{}, instrument.rate_hz, instrument.pitch_hz};
  *body = ForgedBody{};
  int bits = 16;
  double level = 0.95;  // peak, of full scale
  bool loops = false;
  switch (instrument.formula) {
    case Formula::DetunedSaw: detuned_saws(&w, 0.2, 7000.0, bright); loops = true; break;
    case Formula::Pulse:      pulse(&w); loops = true; break;
    case Formula::FmBell:     fm_bell(&w); break;
    case Formula::Pluck:      pluck(&w); break;
    case Formula::StabMinor:  stab(&w, 3.0); break;
    case Formula::StabMajor:  stab(&w, 4.0); break;
    case Formula::Organ:
      one_cycle(&w, [](double p) {
        return std::sin(p) + 0.8 * std::sin(2 * p) + 0.5 * std::sin(3 * p) + 0.4 * std::sin(4 * p) +
               0.25 * std::sin(6 * p) + 0.2 * std::sin(8 * p);
      });
      loops = true;
      break;
    case Formula::SubSine:
      // The octave and the twelfth carry the note on speakers too small for
      // the fundamental.
      one_cycle(&w, [](double p) {
        return std::sin(p) + 0.45 * std::sin(2 * p) + 0.2 * std::sin(3 * p) + 0.08 * std::sin(4 * p);
      });
      loops = true;
      break;
    case Formula::SawBass:
      one_cycle(&w, [](double p) {
        double s = 0.0;
        for (int k = 1; k <= 40; ++k) {
          double bump = (k - 7) / 2.0;
          s += std::sin(k * p) / k * (1.0 + 2.5 * std::exp(-bump * bump));
        }
        return s;
      });
      loops = true;
      break;
    case Formula::Choir:      detuned_saws(&w, 0.4, 5000.0, sung); loops = true; break;
    case Formula::Strings:    detuned_saws(&w, 0.4, 6000.0, warm); loops = true; break;
    case Formula::KickPunch:  kick_punch(&w); break;
    case Formula::BigKick:    big_kick(&w); break;
    case Formula::Snare:      snare(&w); break;
    case Formula::Clap:       clap(&w); break;
    case Formula::HatClosed:  cymbal(&w, 0.06, 1515, 1.0, 0.5, 5000.0, 9000.0, 0.012); level = 0.5; break;
    case Formula::HatOpen:    cymbal(&w, 0.4, 1616, 1.0, 0.5, 5000.0, 9000.0, 0.11); level = 0.5; break;
    case Formula::Crash:      cymbal(&w, 1.4, 1717, 1.3, 0.8, 3000.0, 11000.0, 0.5); break;
    case Formula::Ride:       ride(&w); bits = 8; break;
    case Formula::Tom:        tom(&w); break;
    case Formula::Shaker:     shaker(&w); level = 0.7; break;
    case Formula::Rim:        rim(&w); break;
    case Formula::Riser:      riser(&w); break;
    case Formula::Impact:     impact(&w); break;
    case Formula::None:       return false;
  }
  finish(w, bits, level, loops, body);
  if (loops) loop_whole(body);
  return !body->values.empty();
}
