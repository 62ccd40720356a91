// Sample synthesis: the seven instruments whose bodies are computed while the
// module loads.
//
// Conventions: bodies are signed 16-bit values at 44100 values per second
// whatever the output rate, n = trunc(ms x 44.1) values, taken from the
// MemoryArena (zero-filled, never freed). Phases are radians in double
// precision; the increment for f Hz is f x 6.283184 x (1 / 44100). Every
// conversion to an integer truncates toward zero. Generators that draw random
// numbers seed the show's sequence themselves, so a body never depends on
// other users of it. Each generator yields null when the arena is exhausted.
#pragma once
#include <cstdint>

// Values in a body of `ms` milliseconds: trunc(ms x 44.1).
int synth_length(double ms);

// White noise: rand_next() - 16384 after rand_seed(seed).
int16_t* synth_noise(double ms, uint32_t seed);
// A sine whose frequency moves linearly from f0 towards f1: trunc(sin(a) x 32767).
int16_t* synth_sine_sweep(double f0, double f1, double phase, double ms);
// The sign of the same sweep: +-32767, or 0 where the sine is 0.
int16_t* synth_square_sweep(double f0, double f1, double phase, double ms);
// A fundamental plus `count` overtones, overtone k at (1 + k h) times the
// fundamental with strength m^k; h ramps from h0 to h1 and m from m0 to m1.
// The sum is divided by `count` and wraps beyond the 16-bit range.
int16_t* synth_partials(double f0, double f1, double phase, double ms, double h0, double h1, double m0,
                        double m1, int count);
// A sine sweep modulated by noise and faded linearly to silence; mode 0
// scatters around the sine, any other mode around +-16384 by its sign.
int16_t* synth_noisy_sweep(double f0, double f1, double phase, double ms, uint32_t seed, int mode);
// Scales the first trunc(ms x 44.1) values so that the peak becomes 32767
// (unchanged when they are all 0).
void synth_normalize(int16_t* body, double ms);

// The loader's SampleSynthCallback: fills the bodies of instruments 25..31
// (0-based index 24..30) and yields 1 for them, even when the arena is
// exhausted (the sample then stays silent); declines (0) every other index.
// Copies at most `bytes` bytes and never more than the generated body.
int synth_fill_sample(void* buffer, int bytes, int bits, int instrument, int sample);
