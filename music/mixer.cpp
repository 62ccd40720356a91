#include "music/mixer.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "music/song.h"

namespace {

constexpr int kRampFramesAt44100 = 128;
constexpr float kOneOver255 = 0.003921569f;  // as stored
constexpr double kFractionScale = 4.656612873077393e-10;  // 2^-31
constexpr int64_t kOne = int64_t{1} << 32;                // 1.0 in 32.32
constexpr int64_t kBoundaryLimit = int64_t{1} << 56;

struct MixerState {
  Voice voices[kVoiceCount];
  int ramp_length;
  float ramp_reciprocal;
  int rate = kOutputRate;
};

MixerState mixer;

// 32.32 positions travel as one signed 64-bit number inside the mixer.
int64_t join(int32_t integer, uint32_t fraction) { return int64_t{integer} * kOne + fraction; }

// Positions in a stretch of frames. A frame's move clears the lowest fraction
// bit and adds the step; the interpolation reads the fraction to 31 bits. So a
// stretch runs on q = pos >> 1 (the integer part above bit 31, the fraction
// below) with the half step h = step >> 1: frame k sits at q + k x h, and
// after n >= 1 frames pos = 2 x q_n + (step & 1). Neither form needs the
// other's lowest bit, and the frames become independent of each other.
struct Stretch {
  int64_t q, h;
};

Stretch stretch_from(int64_t pos, int64_t step) { return {pos >> 1, step >> 1}; }

// The position after n frames of a stretch that started at `pos`.
int64_t stretch_end(int64_t pos, int64_t step, int64_t q_end, int n) {
  return n < 1 ? pos : 2 * q_end + (step & 1);
}

// The interpolated sample value at q, scaled by 2^31: with the 31-bit
// fraction F, s[i] + F / 2^31 x (s[i + 1] - s[i]) is (s[i] x 2^31 + F x
// (s[i + 1] - s[i])) / 2^31, whose numerator stays below 2^48. The double
// interpolation is therefore exact, and this integer form gives the same
// value. s[i + 1] may be the guard value at the loop end.
inline int64_t scaled_value_at(const int16_t* body, int64_t q) {
  const int16_t* p = body + (q >> 31);
  int64_t f = q & 0x7FFFFFFF;
  int64_t a = p[0];
  return a * (int64_t{1} << 31) + f * (p[1] - a);
}

double prescaled(float gain) { return static_cast<double>(gain) * kFractionScale; }

#if defined(__SSE2__)
// out[0..3] += the two frames' values x (left, right) gains, each sum in
// double and stored as a float: the scalar form's IEEE steps, two frames at once.
inline void add_pair(float* out, int64_t x0, int64_t x1, __m128d g) {
  const __m128d x = _mm_set_pd(static_cast<double>(x1), static_cast<double>(x0));
  const __m128 o = _mm_loadu_ps(out);
  __m128d lo = _mm_cvtps_pd(o), hi = _mm_cvtps_pd(_mm_movehl_ps(o, o));
  lo = _mm_add_pd(lo, _mm_mul_pd(_mm_unpacklo_pd(x, x), g));
  hi = _mm_add_pd(hi, _mm_mul_pd(_mm_unpackhi_pd(x, x), g));
  _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
}

inline void add_one(float* out, int64_t x0, __m128d g) {
  const __m128d x = _mm_set1_pd(static_cast<double>(x0));
  __m128d o = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(out))));
  o = _mm_add_pd(o, _mm_mul_pd(x, g));
  _mm_store_sd(reinterpret_cast<double*>(out), _mm_castps_pd(_mm_cvtpd_ps(o)));
}

__m128d gains(float gl, float gr) { return _mm_set_pd(prescaled(gr), prescaled(gl)); }
#else
struct GainPair {
  double l, r;
};

inline void add_one(float* out, int64_t x0, GainPair g) {
  double x = static_cast<double>(x0);
  out[0] = static_cast<float>(out[0] + x * g.l);
  out[1] = static_cast<float>(out[1] + x * g.r);
}

inline void add_pair(float* out, int64_t x0, int64_t x1, GainPair g) {
  add_one(out, x0, g);
  add_one(out + 2, x1, g);
}

GainPair gains(float gl, float gr) { return {prescaled(gl), prescaled(gr)}; }
#endif

// Frame pairs at fixed gains: 2 x pairs frames from q on, at the stretch's
// half step h. Returns q after them. One form per instruction set, chosen
// once; they give the same bits.
using PairLoop = int64_t (*)(const int16_t* body, int64_t q, int64_t h, float* out, int pairs, float gl, float gr);

int64_t pairs_portable(const int16_t* body, int64_t q, int64_t h, float* out, int pairs, float gl, float gr) {
  const auto g = gains(gl, gr);
  int k = 0;
  for (; k + 2 <= pairs; k += 2, out += 8, q += 4 * h) {
    add_pair(out, scaled_value_at(body, q), scaled_value_at(body, q + h), g);
    add_pair(out + 4, scaled_value_at(body, q + 2 * h), scaled_value_at(body, q + 3 * h), g);
  }
  if (k < pairs) {
    add_pair(out, scaled_value_at(body, q), scaled_value_at(body, q + h), g);
    q += 2 * h;
  }
  return q;
}

// Not for Windows: GCC cannot keep 32-byte stack slots aligned under the
// 64-bit Windows ABI (its stack is aligned to 16), and a spilled 256-bit
// register then faults.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
// s[i] and s[i + 1] as one 32-bit value, s[i] in the low half.
inline int load_pair(const int16_t* body, int64_t q) {
  int v;
  std::memcpy(&v, body + (q >> 31), sizeof v);
  return v;
}

// Four frames at a time in 256-bit registers: both sample values of a frame
// in one 32-bit load, the interpolation in double, where it is exact (every
// term stays below 2^48, so it equals the integer form), then the same
// rounded multiply, add and conversion to float per side as the portable form.
__attribute__((target("avx2"))) int64_t pairs_wide(const int16_t* body, int64_t q, int64_t h, float* out, int pairs,
                                                   float gl, float gr) {
  const __m256d g = _mm256_set_pd(prescaled(gr), prescaled(gl), prescaled(gr), prescaled(gl));
  const __m256d scale = _mm256_set1_pd(2147483648.0);
  // The four fractions travel in one register beside the scalar positions.
  __m256i qv = _mm256_setr_epi64x(q, q + h, q + 2 * h, q + 3 * h);
  const __m256i advance = _mm256_set1_epi64x(4 * h), fraction_mask = _mm256_set1_epi64x(0x7FFFFFFF);
  const __m256i low_halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  int k = 0;
  for (; k + 2 <= pairs; k += 2, out += 8, q += 4 * h) {
    const __m128i both = _mm_setr_epi32(load_pair(body, q), load_pair(body, q + h), load_pair(body, q + 2 * h),
                                        load_pair(body, q + 3 * h));
    const __m128i f =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_and_si256(qv, fraction_mask), low_halves));
    qv = _mm256_add_epi64(qv, advance);
    const __m128i a = _mm_srai_epi32(_mm_slli_epi32(both, 16), 16);
    const __m128i d = _mm_sub_epi32(_mm_srai_epi32(both, 16), a);
    const __m256d x = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(a), scale),
                                    _mm256_mul_pd(_mm256_cvtepi32_pd(f), _mm256_cvtepi32_pd(d)));
    const __m256 o = _mm256_loadu_ps(out);
    __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(o));
    __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(o, 1));
    lo = _mm256_add_pd(lo, _mm256_mul_pd(_mm256_permute4x64_pd(x, 0x50), g));
    hi = _mm256_add_pd(hi, _mm256_mul_pd(_mm256_permute4x64_pd(x, 0xFA), g));
    _mm256_storeu_ps(out, _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo)));
  }
  if (k < pairs) q = pairs_portable(body, q, h, out, 1, gl, gr);
  return q;
}

bool wide_loop_available() { return __builtin_cpu_supports("avx2"); }
#else
bool wide_loop_available() { return false; }
const PairLoop pairs_wide = pairs_portable;
#endif

PairLoop pair_loop = wide_loop_available() ? pairs_wide : pairs_portable;

// Frames at fixed gains with the targets; a leftover single frame uses the
// current gains (equal to the targets once a ramp is over). The loop end is
// at least n frames away, so nothing is tested per frame.
void mix_steady(const int16_t* body, int64_t& pos, int64_t step, float* out, int n, float gl, float gr,
                float last_gl, float last_gr) {
  const Stretch s = stretch_from(pos, step);
  int64_t q = pair_loop(body, s.q, s.h, out, n >> 1, gl, gr);
  if (n & 1) {
    add_one(out + 2 * (n - 1), scaled_value_at(body, q), gains(last_gl, last_gr));
    q += s.h;
  }
  pos = stretch_end(pos, step, q, n);
}

// Frames along a ramp: each frame is mixed at the gains, then they move on.
void mix_ramp(const int16_t* body, int64_t& pos, int64_t step, float* out, int n, float& gl, float& gr,
              float sl, float sr) {
  Stretch s = stretch_from(pos, step);
  int64_t q = s.q;
#if defined(__SSE2__)
  // Both gains in one register, moved by one add and widened by one
  // conversion: the same IEEE steps as two of each.
  __m128 g = _mm_setr_ps(gl, gr, 0, 0);
  const __m128 move = _mm_setr_ps(sl, sr, 0, 0);
  const __m128d fraction_scale = _mm_set1_pd(kFractionScale);
  for (int k = 0; k < n; ++k, out += 2, q += s.h) {
    add_one(out, scaled_value_at(body, q), _mm_mul_pd(_mm_cvtps_pd(g), fraction_scale));
    g = _mm_add_ps(g, move);
  }
  gl = _mm_cvtss_f32(g);
  gr = _mm_cvtss_f32(_mm_shuffle_ps(g, g, 1));
#else
  for (int k = 0; k < n; ++k, out += 2, q += s.h) {
    add_one(out, scaled_value_at(body, q), gains(gl, gr));
    gl += sl;
    gr += sr;
  }
#endif
  pos = stretch_end(pos, step, q, n);
}

// Where n frames leave a voice, without visiting them.
int64_t skip_frames(int64_t pos, int64_t step, int n) {
  return stretch_end(pos, step, stretch_from(pos, step).q + int64_t{n} * (step >> 1), n);
}

// Reflects a position into [start, end] with the period of two loop lengths;
// only a step longer than the loop needs it.
int64_t fold_into_loop(int64_t pos, int64_t start, int64_t end, int& direction) {
  int64_t span = end - start;
  int64_t q = (pos - start) % (2 * span);
  if (q < 0) q += 2 * span;
  if (q <= span) {
    direction = kForward;
    return start + q;
  }
  direction = kBackward;
  return start + 2 * span - q;
}

// The loop's turn at a boundary. Returns false when the voice stops.
bool at_boundary(Voice& v, const Sample& s, int64_t& pos) {
  const int64_t loop_start = s.loop_start, end = int64_t{s.loop_start} + s.loop_length;
  if (s.loop_kind == kLoopForward) {
    int64_t integer = pos >> 32;
    int64_t fraction = pos & (kOne - 1);
    integer -= s.loop_length;  // at least once
    if (integer >= end) integer -= ((integer - end) / s.loop_length + 1) * s.loop_length;
    pos = integer * kOne + fraction;
    return true;
  }
  if (s.loop_kind == kLoopPingPong) {
    const int64_t start_pos = loop_start * kOne, end_pos = end * kOne;
    if (v.direction != kBackward) {
      pos = 2 * end_pos - pos;  // reflection at the end
      v.direction = kBackward;
      if ((pos >> 32) < loop_start) {
        pos = 2 * start_pos - pos;
        v.direction = kForward;
      }
    } else {
      pos = 2 * start_pos - pos;
      v.direction = kForward;
      if ((pos >> 32) >= end) {
        pos = 2 * end_pos - pos;
        v.direction = kBackward;
      }
    }
    if ((pos >> 32) < loop_start || pos > end_pos) pos = fold_into_loop(pos, start_pos, end_pos, v.direction);
    return true;
  }
  return false;
}

// One function on purpose: the mixer's hot loop, its five numbered steps
// sharing the voice's position and ramp in locals; split, every segment
// would pass them back and forth.
void mix_voice(Voice& v, float* out, int frames) {
  const Sample& s = *v.sample;
  const int16_t* body = s.body;
  const int64_t loop_start = s.loop_start, end = int64_t{s.loop_start} + s.loop_length;
  const int64_t step_size = int64_t{v.step_integer} * kOne + v.step_fraction;
  int64_t pos = join(v.position, v.position_fraction);
  int remaining = frames;
  while (remaining > 0) {
    // 1. Frames to the next boundary, exactly, in 32.32.
    // Only a ping-pong loop ever moves backward.
    const bool backward = v.direction == kBackward && s.loop_kind == kLoopPingPong;
    int64_t distance = backward ? pos - loop_start * kOne : end * kOne - pos;
    int n = remaining;
    bool boundary = false;
    if (distance > 0 && distance < kBoundaryLimit && step_size > 0) {
      int64_t to_boundary = (distance + step_size - 1) / step_size;
      if (to_boundary <= remaining) {
        n = static_cast<int>(to_boundary);
        boundary = true;
      }
    } else if (distance <= 0) {
      // At the boundary already (also with a step of 0, as on an empty
      // sample that never got a pitch), or outside the loop (a restart while
      // moving backward): turn or stop now.
      n = 0;
      boundary = true;
    }

    // 2. Continue the running ramp, or decide on a new one.
    int count;
    float step_left = 0, step_right = 0;
    if (v.ramp_frames_left != 0 && v.target_left == v.remembered_left && v.target_right == v.remembered_right) {
      count = v.ramp_frames_left;
      step_left = v.ramp_step_left;
      step_right = v.ramp_step_right;
    } else {
      // Kept on purpose: a side that needs no ramp uses step 0 here but keeps
      // its stored step, which a continued ramp picks up again; and with no
      // side differing, a ramp that was running keeps its frame count.
      v.remembered_left = v.target_left;
      v.remembered_right = v.target_right;
      count = 0;
      if (v.target_left != v.current_left >> 8) {
        step_left = v.ramp_step_left =
            static_cast<float>(v.target_left - (v.current_left >> 8)) * kOneOver255 * mixer.ramp_reciprocal;
        count = mixer.ramp_length;
      }
      if (v.target_right != v.current_right >> 8) {
        step_right = v.ramp_step_right =
            static_cast<float>(v.target_right - (v.current_right >> 8)) * kOneOver255 * mixer.ramp_reciprocal;
        count = mixer.ramp_length;
      }
    }
    const bool ramp = count > 0;
    if (ramp) {
      v.ramp_frames_left = count;
      if (n > count) {
        n = count;  // the segment ends where the ramp ends
        boundary = false;
      }
    }

    // 3. Mix n frames; 4. settle the ramp.
    const int64_t step = backward ? -step_size : step_size;
    if (ramp) {
      float gl = static_cast<float>(v.current_left) / 256.0f / 255.0f;
      float gr = static_cast<float>(v.current_right) / 256.0f / 255.0f;
      mix_ramp(body, pos, step, out, n, gl, gr, step_left, step_right);
      v.current_left = static_cast<int>(std::lround(gl * 255.0f * 256.0f));
      v.current_right = static_cast<int>(std::lround(gr * 255.0f * 256.0f));
      count -= n;
      v.ramp_frames_left = count;
      if (count == 0) {
        v.ramp_step_left = v.ramp_step_right = 0;
        v.current_left = v.target_left * 256;
        v.current_right = v.target_right * 256;
      }
    } else if (v.target_left == 0 && v.target_right == 0 &&
               ((n & 1) == 0 || (v.current_left == 0 && v.current_right == 0))) {
      // Silent: every product would be 0, so only the position moves.
      pos = skip_frames(pos, step, n);
    } else {
      mix_steady(body, pos, step, out, n, static_cast<float>(v.target_left) / 255.0f,
                 static_cast<float>(v.target_right) / 255.0f, static_cast<float>(v.current_left) / 256.0f / 255.0f,
                 static_cast<float>(v.current_right) / 256.0f / 255.0f);
    }
    out += 2 * n;
    remaining -= n;

    // 5. At the boundary the loop turns, or the voice stops.
    if (boundary && !at_boundary(v, s, pos)) {
      v.sample = nullptr;
      v.position = 0;
      v.position_fraction = 0;
      return;
    }
  }
  v.position = static_cast<int32_t>(pos >> 32);
  v.position_fraction = static_cast<uint32_t>(pos);
}

}  // namespace

Voice* mixer_voices() { return mixer.voices; }

void mixer_reset(int rate) {
  std::memset(mixer.voices, 0, sizeof mixer.voices);
  for (int i = 0; i < kVoiceCount; ++i) mixer.voices[i].index = i;
  mixer.rate = rate;
  int length = rate * kRampFramesAt44100 / 44100;
  mixer.ramp_length = length < 1 ? 1 : length;
  mixer.ramp_reciprocal = 1.0f / static_cast<float>(mixer.ramp_length);
}

int mixer_ramp_length() { return mixer.ramp_length; }

int mixer_output_rate() { return mixer.rate; }

bool mixer_use_wide_loop(bool wide) {
  const bool on = wide && wide_loop_available();
  pair_loop = on ? pairs_wide : pairs_portable;
  return on;
}

void mix_voices(float* out, int frames) {
  if (frames < 1) return;
  for (Voice& v : mixer.voices)
    if (v.sample) mix_voice(v, out, frames);
}

void float_to_pcm16(int16_t* destination, const float* source, int frames) {
  if (frames < 1 || !destination || !source) return;
  // Clamping first gives the same result as rounding first, and keeps the
  // conversion inside the int range.
  int i = 0;
#if defined(__SSE2__)
  // Four values at a time: the conversion rounds to nearest even like lrintf.
  const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
  for (; i + 8 <= 2 * frames; i += 8) {
    __m128i a = _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(_mm_loadu_ps(source + i), hi), lo));
    __m128i b = _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(_mm_loadu_ps(source + i + 4), hi), lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < 2 * frames; ++i) {
    float v = source[i];
    if (v > 32767.0f) v = 32767.0f;
    if (v < -32768.0f) v = -32768.0f;
    destination[i] = static_cast<int16_t>(std::lrintf(v));
  }
}
