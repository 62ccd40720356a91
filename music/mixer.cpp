#include "music/mixer.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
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

// The interpolated sample value at a 32.32 position, scaled by 2^31: with the
// fraction f taken to 31 bits (F = f x 2^31), s[i] + f x (s[i + 1] - s[i]) is
// (s[i] x 2^31 + F x (s[i + 1] - s[i])) / 2^31, whose numerator stays below
// 2^48. The double interpolation is therefore exact, and this integer form
// gives the same value. s[i + 1] may be the guard value at the loop end.
inline int64_t scaled_value_at(const int16_t* body, int64_t pos) {
  int32_t i = static_cast<int32_t>(pos >> 32);
  int64_t f = static_cast<uint32_t>(pos) >> 1;
  int64_t a = body[i];
  return a * (int64_t{1} << 31) + f * (body[i + 1] - a);
}

double prescaled(float gain) { return static_cast<double>(gain) * kFractionScale; }

// One frame's move: the lowest fraction bit is cleared before every step.
inline int64_t next_position(int64_t pos, int64_t step) { return (pos & ~int64_t{1}) + step; }

// The left and right gains of a stretch, pre-scaled by 2^-31 (exactly), so
// that x x g = scaled x g'.
struct Gains {
#if defined(__SSE2__)
  __m128d lr;
  Gains(float gl, float gr) : lr(_mm_set_pd(prescaled(gr), prescaled(gl))) {}
#else
  double l, r;
  Gains(float gl, float gr) : l(prescaled(gl)), r(prescaled(gr)) {}
#endif
};

// out += x x g for both sides, each sum in double and stored as a float.
inline void add(float* out, int64_t scaled, const Gains& g) {
#if defined(__SSE2__)
  // Both sides at once; the same IEEE steps as the scalar form below.
  __m128d x = _mm_set1_pd(static_cast<double>(scaled));
  __m128d o = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(out))));
  o = _mm_add_pd(o, _mm_mul_pd(x, g.lr));
  _mm_store_sd(reinterpret_cast<double*>(out), _mm_castps_pd(_mm_cvtpd_ps(o)));
#else
  double x = static_cast<double>(scaled);
  out[0] = static_cast<float>(out[0] + x * g.l);
  out[1] = static_cast<float>(out[1] + x * g.r);
#endif
}

// Frames at fixed gains, two at a time with the targets; a leftover single
// frame uses the current gains (equal to the targets once a ramp is over).
void mix_steady(const int16_t* body, int64_t& pos, int64_t step, float* out, int n, float gl, float gr,
                float last_gl, float last_gr) {
  const Gains g(gl, gr);
  int pairs = n >> 1;
  for (int k = 0; k < pairs; ++k, out += 4) {
    int64_t p1 = next_position(pos, step);
    add(out, scaled_value_at(body, pos), g);
    add(out + 2, scaled_value_at(body, p1), g);
    pos = next_position(p1, step);
  }
  if (n & 1) {
    add(out, scaled_value_at(body, pos), Gains(last_gl, last_gr));
    pos = next_position(pos, step);
  }
}

// Frames along a ramp: each frame is mixed at the gains, then they move on.
void mix_ramp(const int16_t* body, int64_t& pos, int64_t step, float* out, int n, float& gl, float& gr,
              float sl, float sr) {
  for (int k = 0; k < n; ++k, out += 2) {
    add(out, scaled_value_at(body, pos), Gains(gl, gr));
    pos = next_position(pos, step);
    gl += sl;
    gr += sr;
  }
}

// Where n frames of next_position leave a voice, without visiting them: the
// first step clears the lowest bit, and with an odd step every later one
// clears a bit that the step before set.
int64_t skip_frames(int64_t pos, int64_t step, int n) {
  if (n < 1) return pos;
  int64_t moved = (pos & ~int64_t{1}) + step * n;
  if (step & 1) moved -= n - 1;
  return moved;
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
