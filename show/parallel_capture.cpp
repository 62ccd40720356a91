#include "show/parallel_capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "music/music.h"
#include "music/music_init.h"
#include "music/player.h"
#include "platform/child_process.h"
#include "platform/directory.h"
#include "platform/machine.h"
#include "platform/virtual_audio.h"
#include "runtime/arena.h"
#include "runtime/quit.h"
#include "runtime/song_position.h"
#include "show/show_end.h"
#include "show/startup_timings.h"

namespace {

using WallClock = std::chrono::steady_clock;

double seconds_since(WallClock::time_point start) {
  return std::chrono::duration<double>(WallClock::now() - start).count();
}

// What a child is told, in its environment.
constexpr const char* kStretchVariable = "INVITE_CAPTURE_STRETCH";    // "FIRST END NUMBER VIDEO"
constexpr const char* kPartVariable = "INVITE_CAPTURE_PART";          // its video or soundtrack file
constexpr const char* kProgressVariable = "INVITE_CAPTURE_PROGRESS";  // where it tells its progress

// The cost of a frame, by the Scene it lies in: the mean processor
// milliseconds of a frame drawn, read back and written as a PNG frame by a
// child of a capture over 15 processes on 15 processors, each rasterising
// on its own thread. With every processor busy a frame costs 1.1 to 1.35
// times what it costs a process alone (`LP_NUM_THREADS=0
// tools/scene_frame_times 60 --png`), the most in the aeroplane Scenes and
// after 19:00, so the rows started from those of a process alone and were
// fitted to the children's processor times that `--timings` prints
// (tools/fit-capture-costs.py). Only the proportions matter: they balance
// the stretches. The aeroplane Scenes (13:00 to 17:00) cost three times the
// others.
struct CostFrom {
  int start;  // SongPosition
  float ms;
};
constexpr CostFrom kFrameCosts[] = {
    {song_position_make(0, 0), 13.8}, {song_position_make(0, 48), 12.3}, {song_position_make(1, 0), 13.2},
    {song_position_make(1, 48), 17.6}, {song_position_make(2, 0), 18.2}, {song_position_make(2, 48), 22.2},
    {song_position_make(3, 0), 18.8}, {song_position_make(3, 48), 21.8}, {song_position_make(4, 0), 21.3},
    {song_position_make(4, 48), 21.1}, {song_position_make(5, 0), 19.1}, {song_position_make(5, 48), 19.1},
    {song_position_make(6, 0), 16.1}, {song_position_make(6, 38), 15.0}, {song_position_make(6, 48), 16.6},
    {song_position_make(7, 0), 14.5}, {song_position_make(9, 0), 17.1}, {song_position_make(10, 48), 4.4},
    {song_position_make(11, 0), 18.2}, {song_position_make(13, 0), 67.1}, {song_position_make(15, 0), 56.1},
    {song_position_make(17, 0), 20.3}, {song_position_make(18, 48), 13.9}, {song_position_make(19, 0), 18.8},
    {song_position_make(20, 48), 20.6}, {song_position_make(21, 0), 17.6}, {song_position_make(21, 48), 19.6},
    {song_position_make(22, 0), 21.7}, {song_position_make(22, 48), 21.7}, {song_position_make(23, 0), 12.2},
    {song_position_make(23, 48), 13.1}, {song_position_make(24, 0), 13.6}, {song_position_make(24, 48), 23.0},
    {song_position_make(25, 0), 20.0}, {song_position_make(29, 48), 12.3},
};
// A frame before a child's stretch: what it costs the child to get past it
// (measured: 0.02 ms; the last of 15 children passes 11,300 frames in 0.24 s).
constexpr double kSkippedFrameMs = 0.02;
// A child's start-up (window, textures, the song), in frame milliseconds.
constexpr double kChildStartMs = 500;
// The default takes no more children than make stretches of this many
// frames (2.7 s of show at 60 fps): a child's start-up takes a second of
// wall time or so.
constexpr double kLeastStretchFrames = 164;
// What a child needs at most (resident, llvmpipe's buffers and the arena).
constexpr long long kChildBytes = 320LL << 20;

double frame_cost(int position) {
  double ms = kFrameCosts[0].ms;
  for (const CostFrom& c : kFrameCosts)
    if (c.start <= position) ms = c.ms;
  return ms;
}

// The frames of the capture: frame k (shown at k / fps) is written when its
// position lies in the stretch asked for; those are frames first..end-1.
struct Plan {
  long long first = -1, end = -1;
  std::vector<int> positions;  // of frames 0..end-1
  bool module_ends = false;    // the module ends at `end`, before the stretch's end
  int speed = 0, bpm = 0, rate = 0, block = 0;  // the song's, for the row rate's warning
};

// Plays the song alone, the way the capture advances it frame by frame,
// and notes the position every frame is drawn at. False when the song
// cannot be played.
bool plan_frames(const CaptureOptions& options, Plan* plan) {
  const bool own_arena = arena_remaining() == 0;
  if (own_arena && !arena_init(kArenaSize)) return false;
  music_use_virtual_output(nullptr);
  music_render_on_main_thread(true);
  bool ok = music_init() && music_start();
  if (ok) {
    if (const Song* song = music_song()) {
      plan->speed = song->default_speed;
      plan->bpm = song->default_bpm;
      plan->rate = player_output_rate();
      plan->block = player_block_length();
    }
    const int stop = options.to_position >= 0 ? std::min(options.to_position, kShowEndPosition) : kShowEndPosition;
    player_catch_up();
    for (long long k = 0;; ++k) {
      if (music_has_ended()) {
        plan->module_ends = true;
        plan->end = k;
        break;
      }
      const int position = song_position();
      if (position >= stop) {
        plan->end = k;
        break;
      }
      if (position >= options.from_position && plan->first < 0) plan->first = k;
      plan->positions.push_back(position);
      const long long from = capture_audio_frames_at(k, options.fps), to = capture_audio_frames_at(k + 1, options.fps);
      virtual_audio_advance(static_cast<uint32_t>((to - from) * 4));
      player_catch_up();
    }
  }
  music_shutdown();
  music_render_on_main_thread(false);
  // The virtual device stays chosen: what follows in this process is a
  // capture, which uses it too.
  if (own_arena) arena_release();
  return ok;
}

// Splits frames first..end-1 into at most `count` stretches [start, end) of
// about equal cost to their child: its start-up, the frames before its
// stretch, and the stretch. The largest child's cost is the capture's time.
std::vector<long long> split_stretches(const Plan& plan, int count) {
  const long long first = plan.first, end = plan.end;
  std::vector<double> sum(static_cast<size_t>(end - first + 1), 0);  // cost of frames first..first+i-1
  for (long long k = first; k < end; ++k) sum[k - first + 1] = sum[k - first] + frame_cost(plan.positions[k]);
  auto child_cost = [&](long long a, long long b) { return kChildStartMs + kSkippedFrameMs * a + sum[b - first] - sum[a - first]; };
  // Starts of the stretches for a bound on a child's cost; a stretch of one
  // frame at least.
  auto fit = [&](double bound) {
    std::vector<long long> starts = {first};
    long long a = first;
    while (a < end) {
      long long lo = a + 1, hi = end;  // the furthest b with child_cost(a, b) <= bound
      while (lo < hi) {
        const long long mid = (lo + hi + 1) / 2;
        if (child_cost(a, mid) <= bound) lo = mid;
        else hi = mid - 1;
      }
      a = lo;
      starts.push_back(a);
    }
    return starts;  // first, the other starts, end
  };
  double lo = 0, hi = child_cost(first, end);
  std::vector<long long> best = fit(hi);
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    std::vector<long long> starts = fit(mid);
    if (static_cast<int>(starts.size()) - 1 <= count) {
      hi = mid;
      best = starts;
    } else {
      lo = mid;
    }
  }
  return best;
}

// One child and its stretch of frames.
struct Stretch {
  long long first = 0, end = 0;  // frames first..end-1
  std::string part, progress;    // its files
  ChildProcess child;
  bool started = false, running = false;
  int status = -1;
  long long drawn = 0;  // frames of the stretch drawn so far
  int written = 0;      // frames handed to its writer
  // Seconds from the capture's start, for --timings (-1: not yet): the
  // child started, drew its stretch's first frame, its last, and ended.
  double started_at = -1, first_at = -1, last_at = -1, ended_at = -1;
  // The child's processor seconds before its stretch's first frame, and in all.
  double cpu_before = 0, cpu = 0;
};

bool is_video(const char* out) {
  const CaptureOutputKind kind = capture_output_kind(out);
  return kind == CaptureOutputKind::mp4 || kind == CaptureOutputKind::mkv;
}

bool is_mp4(const char* out) { return capture_output_kind(out) == CaptureOutputKind::mp4; }

void read_progress(Stretch* s) {
  FILE* f = std::fopen(s->progress.c_str(), "rb");
  if (!f) return;
  long long drawn = 0;
  int written = 0;
  double before = 0, cpu = 0;
  if (std::fscanf(f, "%lld %d %lf %lf", &drawn, &written, &before, &cpu) == 4) {
    s->drawn = drawn;
    s->written = written;
    s->cpu_before = before;
    s->cpu = cpu;
  }
  std::fclose(f);
}

bool start_stretch(Stretch* s, const CaptureOptions& options, const char* module_path, int number,
                   const char* executable, char* error, size_t error_size) {
  char stretch_text[96];
  const CaptureStretchVideo video = !is_video(options.out) ? CaptureStretchVideo::none
                                    : is_mp4(options.out)  ? CaptureStretchVideo::for_mp4
                                                           : CaptureStretchVideo::for_mkv;
  std::snprintf(stretch_text, sizeof stretch_text, "%lld %lld %d %d", s->first, s->end, number,
                static_cast<int>(video));
  machine_set_environment(kStretchVariable, stretch_text);
  machine_set_environment(kPartVariable, s->part.c_str());
  machine_set_environment(kProgressVariable, s->progress.c_str());
  const std::string fps = std::to_string(options.fps);
  const SongPositionText from = song_position_text(options.from_position);
  const SongPositionText to = song_position_text(options.to_position);
  std::vector<const char*> argv = {executable, "--capture", options.out, "--fps", fps.c_str(), "--from", from.text};
  if (options.to_position >= 0) argv.insert(argv.end(), {"--to", to.text});
  if (module_path) argv.insert(argv.end(), {"--module", module_path});
  argv.push_back(nullptr);
  s->started = child_start(&s->child, argv.data(), error, error_size);
  s->running = s->started;
  return s->started;
}

// Appends the sound of a child's soundtrack file to `writer`.
bool append_sound(CaptureWriter* writer, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 44, SEEK_SET) == 0;  // past the WAV header
  std::vector<int16_t> buffer(2 * 16384);
  size_t frames;
  while (ok && (frames = std::fread(buffer.data(), 4, buffer.size() / 2, f)) > 0)
    ok = capture_writer_audio(writer, buffer.data(), static_cast<int>(frames));
  std::fclose(f);
  return ok;
}

std::string frame_file(const char* out, long long number) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06lld.png", number);
  std::string path = out;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + name;
}

// The children's progress, as one line like a single capture's.
void show_progress(const std::vector<Stretch>& stretches, const Plan& plan, const CaptureOptions& options,
                   double wall, bool final_line) {
  long long drawn = 0;
  int written = 0;
  for (const Stretch& s : stretches) drawn += s.drawn, written += s.written;
  // Where the frames drawn without a gap from the first one reach.
  long long reached = plan.first;
  for (const Stretch& s : stretches) {
    reached = s.first + s.drawn;
    if (reached < s.end) break;
  }
  const long long shown_frame = std::min(reached, plan.end - 1);
  const double shown = static_cast<double>(shown_frame) / options.fps;
  const int position = plan.positions[shown_frame];
  const double rate = wall > 0 ? static_cast<double>(drawn) / wall : 0;
  if (final_line) {
    capture_progress_final(shown, position, written, wall, rate);
    return;
  }
  const double total = static_cast<double>(plan.end - plan.first);
  capture_progress_line(shown, position, total > 0 ? static_cast<double>(drawn) / total : 0, written, rate, wall);
}

}  // namespace

int capture_default_jobs() {
  const int cores = machine_usable_cores();
  const long long memory = machine_available_memory();
  const long long fit = memory > 0 ? memory / kChildBytes : cores;
  return static_cast<int>(std::max(1LL, std::min<long long>(cores, fit)));
}

namespace {

// The children at work, until every one has ended: a quit request or a
// failure stops them all. They all start at once: a child's start-up is
// the same for all of them, and the stretches are balanced for it.
struct Children {
  std::vector<Stretch>& stretches;
  const Plan& plan;
  const CaptureOptions& options;
  const char* module_path;
  const char* executable;
  WallClock::time_point started;  // the capture's start
  std::string failure;  // the first failure's cause
  int failed = -1;      // its stretch
  bool stopping = false;
};

// Asks the first child whose stretch is not whole yet to stop (what it
// has written is kept) and ends those after it at once: nothing of theirs
// is kept, so nothing of theirs is waited for.
void stop_all(Children* c) {
  bool first = true;
  for (Stretch& s : c->stretches) {
    if (!s.running && s.status == 0) continue;  // whole
    if (s.running && first) child_close_input(&s.child);
    else if (s.running) child_kill(&s.child);
    first = false;
  }
  c->stopping = true;
}

void fail(Children* c, int stretch, const std::string& why) {
  if (c->failed < 0) {
    c->failed = stretch;
    c->failure = why;
  }
  stop_all(c);
}

// A child's last line without what it says about its own output: the
// parent says what is kept of the whole.
std::string cause_of(const char* line) {
  std::string said = line;
  const std::string own = "invite: capture: ";
  if (said.compare(0, own.size(), own) == 0) said.erase(0, own.size());
  for (const char* tail : {"; frames ", "; no frame was written", "; nothing was kept"}) {
    const size_t at = said.rfind(tail);
    if (at != std::string::npos) said.erase(at);
  }
  return said;
}

void start_child(Children* c, int i) {
  Stretch& s = c->stretches[i];
  char why[256];
  if (!start_stretch(&s, c->options, c->module_path, static_cast<int>(s.first - c->plan.first), c->executable, why,
                     sizeof why))
    fail(c, i, std::string("cannot start a capture process: ") + why);
  s.started_at = seconds_since(c->started);
}

// Notes when a child reached its stretch's first and last frames.
void note_times(Stretch* s, double now) {
  if (s->first_at < 0 && s->drawn > 0) s->first_at = now;
  if (s->last_at < 0 && s->drawn >= s->end - s->first) s->last_at = now;
}

void run_children(Children* c, bool progress) {
  const WallClock::time_point started = c->started;
  std::vector<Stretch>& stretches = c->stretches;
  const int count = static_cast<int>(stretches.size());
  const bool threads_given = std::getenv("LP_NUM_THREADS") != nullptr;
  if (!threads_given) {
    // Few rasteriser threads a child: the children fill the processors. With
    // less than two processors a child, it rasterises on its own thread (0):
    // on 15 cores with 15 children that took the same processor time as two
    // threads a child and no more wall time, and spares the hand-over. With
    // more, two threads and never more: a whole-show capture at 60 fps on 15
    // cores took 96 s with 2 children of two threads against 165 s with four
    // threads each, and 52 s with 4 children of two threads against 62 s with
    // none and 92 s with three (the further threads only cost processor time).
    const int threads = machine_usable_cores() / count;
    machine_set_environment("LP_NUM_THREADS", threads < 2 ? "0" : "2");
  }
  if (quit_requested()) c->stopping = true;  // during the plan: no child starts
  for (int i = 0; i < count && !c->stopping; ++i) start_child(c, i);
  WallClock::time_point last_progress = started;
  for (;;) {
    // A quit request first: Ctrl-C or a signal to the whole process group
    // reaches the children too, and a child it ended is part of the stop,
    // not a failure.
    if (quit_requested() && !c->stopping) stop_all(c);
    bool any = false;
    for (int i = 0; i < count; ++i) {
      Stretch& s = stretches[i];
      if (!s.running) continue;
      if (child_running(&s.child)) {
        any = true;
        continue;
      }
      s.running = false;
      s.status = child_finish(&s.child);
      read_progress(&s);
      note_times(&s, seconds_since(started));
      s.ended_at = seconds_since(started);
      // A signal to the whole group can end a child a moment before this
      // process hears its own: a child that did not end well is a failure
      // only if no quit request follows within a tenth of a second.
      for (int wait = 0; s.status != 0 && !c->stopping && wait < 10 && !quit_requested(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (s.status != 0 && !c->stopping && quit_requested()) stop_all(c);
      if (s.status != 0 && !c->stopping) {
        char said[256] = "";
        if (!child_error_line(&s.child, said, sizeof said))
          std::snprintf(said, sizeof said, "a capture process ended with status %d", s.status);
        fail(c, i, cause_of(said));
      }
    }
    if (!any) break;
    for (Stretch& s : stretches)
      if (s.running) {
        read_progress(&s);
        note_times(&s, seconds_since(started));
      }
    const WallClock::time_point now = WallClock::now();
    if (progress && now - last_progress >= std::chrono::milliseconds(250)) {
      show_progress(stretches, c->plan, c->options, std::chrono::duration<double>(now - started).count(), false);
      last_progress = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!threads_given) machine_set_environment("LP_NUM_THREADS", nullptr);
  for (const char* name : {kStretchVariable, kPartVariable, kProgressVariable}) machine_set_environment(name, nullptr);
  for (Stretch& s : stretches) {
    read_progress(&s);
    child_release(&s.child);
  }
}

// Frames on disk from `first` on without a gap, up to `most`.
int frames_on_disk(const char* out, long long first, int most) {
  int n = 0;
  while (n < most) {
    FILE* f = std::fopen(frame_file(out, first + n).c_str(), "rb");
    if (!f) break;
    std::fclose(f);
    ++n;
  }
  return n;
}

// With --timings: where the capture's time went, process by process.
void print_timeline(const std::vector<Stretch>& stretches, const Plan& plan, int fps, double planned_at,
                    double children_ended_at, double wall) {
  std::fprintf(stderr, "invite: capture: plan %.2f s, processes to %.2f s, join %.2f s, whole %.2f s\n", planned_at,
               children_ended_at, wall - children_ended_at, wall);
  for (size_t i = 0; i < stretches.size(); ++i) {
    const Stretch& s = stretches[i];
    double cost = 0;
    for (long long k = s.first; k < s.end; ++k) cost += frame_cost(plan.positions[k]);
    std::fprintf(stderr,
                 "invite: capture: process %zu frames %lld to %lld (%s, %.1f s of show, cost %.1f s): started %.2f, "
                 "first frame %.2f, last %.2f, ended %.2f s; processor %.2f s before the stretch, %.2f s in all\n",
                 i, s.first, s.end - 1, song_position_text(plan.positions[s.first]).text,
                 static_cast<double>(s.end - s.first) / fps, cost / 1000, s.started_at, s.first_at, s.last_at,
                 s.ended_at, s.cpu_before, s.cpu);
  }
}

}  // namespace

int run_parallel_capture(const CaptureOptions& options, int jobs, const char* module_path) {
  const WallClock::time_point started = WallClock::now();
  const bool by_default = jobs <= 0;
  // An .mp4's parts are encoded once more when they are joined, and a stop
  // would wait for that encoding however long the capture ran: by default
  // an .mp4 is one process's, which a stop leaves at once.
  if (by_default && is_mp4(options.out)) return run_capture(options);
  if (by_default) jobs = capture_default_jobs();
  if (jobs <= 1) return run_capture(options);
  if (!capture_within_bound(options)) return 1;
  if (by_default) {
    // What the stretch is worth, from the song's dry run, before any of it
    // plays in this process: a short one is one process's.
    const int end = options.to_position >= 0 && options.to_position < kShowEndPosition ? options.to_position
                                                                                      : kShowEndPosition;
    uint64_t sound = 0;
    if (!music_stretch_frames("invite: capture", options.from_position, end, UINT64_MAX, &sound)) return 1;
    const double frames = static_cast<double>(sound) * options.fps / kCaptureAudioRate;
    jobs = std::min(jobs, std::max(1, static_cast<int>(frames / kLeastStretchFrames)));
    if (jobs <= 1) return run_capture(options);
  }
  Plan plan;
  char executable[4096];
  if (!machine_executable_path(executable, sizeof executable) || !plan_frames(options, &plan) || plan.first < 0 ||
      plan.first >= plan.end)
    return run_capture(options);  // one process says what there is to say
  const double planned_at = seconds_since(started);
  const std::vector<long long> starts = split_stretches(plan, jobs);
  const int count = static_cast<int>(starts.size()) - 1;
  if (count <= 1) return run_capture(options);
  capture_warn_row_rate(stderr, options.fps, plan.speed, plan.bpm, plan.rate, plan.block);

  const bool video = is_video(options.out);
  std::string out = options.out;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  char error[512];
  // A directory capture's soundtrack is written here, from the children's
  // parts; the directory is made before any child writes into it.
  CaptureWriter* writer = nullptr;
  if (!video) {
    CaptureStretch own;
    own.png_workers = 1;
    writer = capture_writer_open(options.out, options.fps, error, sizeof error, own);
    if (!writer) {
      std::fprintf(stderr, "invite: capture: %s\n", error);
      return 1;
    }
  }
  // The children's own files, beside OUT (a video's parts are large).
  const std::string parts = out + ".parts-" + std::to_string(static_cast<long long>(getpid()));
  if (!directory_make(parts.c_str())) {
    std::fprintf(stderr, "invite: capture: cannot make the directory %s: %s\n", parts.c_str(), std::strerror(errno));
    if (writer) capture_writer_discard(writer);
    return 1;
  }

  std::vector<Stretch> stretches(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Stretch& s = stretches[i];
    s.first = starts[i];
    s.end = starts[i + 1];
    char name[32];
    std::snprintf(name, sizeof name, "/%03d.%s", i, video ? "nut" : "wav");
    s.part = parts + name;
    std::snprintf(name, sizeof name, "/%03d.progress", i);
    s.progress = parts + name;
  }
  Children children{stretches, plan, options, module_path, executable, started, "", -1, false};
  const bool progress = isatty(2);
  run_children(&children, progress);
  const double children_ended_at = seconds_since(started);

  // What is kept: the stretches in order up to the first one that did not
  // end whole, and the frames that one wrote from its start without a gap;
  // of a video nothing after a failure, as of one encoder that failed.
  int whole = 0;
  while (whole < count && stretches[whole].status == 0 &&
         stretches[whole].written == stretches[whole].end - stretches[whole].first)
    ++whole;
  const bool complete = whole == count;
  const bool failed = children.failed >= 0;
  int kept_parts = failed && video ? 0 : whole;
  long long kept = 0;
  for (int i = 0; i < kept_parts; ++i) kept += stretches[i].written;
  if (!complete && !(failed && video) && stretches[whole].started) {
    Stretch& s = stretches[whole];
    if (!video) s.written = frames_on_disk(options.out, s.first - plan.first, s.written);
    if (s.written > 0) {
      kept += s.written;
      kept_parts = whole + 1;
    }
  }
  if (!video)  // frames past what is kept go
    for (int i = kept_parts; i < count; ++i)
      for (int n = 0; n < stretches[i].written; ++n)
        std::remove(frame_file(options.out, stretches[i].first - plan.first + n).c_str());

  bool joined = true;
  std::string join_error;
  if (!video) {
    for (int i = 0; i < kept_parts && joined; ++i) joined = append_sound(writer, stretches[i].part);
    if (kept == 0) {
      capture_writer_discard(writer);
    } else if (!capture_writer_close(writer, error, sizeof error)) {
      joined = false;
      join_error = error;
    } else if (!joined) {
      join_error = "cannot read the soundtrack's parts in " + parts;
    }
  } else if (kept > 0) {
    const std::string list = parts + "/list.txt";
    FILE* f = std::fopen(list.c_str(), "w");
    // By their names alone: ffmpeg reads a list's paths from the list's own
    // directory, where the parts are. Each with its length, which ffmpeg
    // would otherwise take from its last picture's start, a frame short:
    // every part after the first would start a frame early, its pictures
    // and its sound.
    for (int i = 0; f && i < kept_parts; ++i)
      std::fprintf(f, "file '%s'\nduration %.6f\n", stretches[i].part.substr(stretches[i].part.rfind('/') + 1).c_str(),
                   static_cast<double>(stretches[i].written) / options.fps);
    joined = f && std::fclose(f) == 0;
    if (!joined) join_error = "cannot write " + list + ": " + std::strerror(errno);
    else if (!capture_writer_join_video(list.c_str(), options.out, error, sizeof error)) joined = false, join_error = error;
    std::remove(list.c_str());
  }
  for (const Stretch& s : stretches) {
    std::remove(s.part.c_str());
    std::remove(s.progress.c_str());
  }
  rmdir(parts.c_str());
  // The whole capture's time, from the plan to the joined output.
  const double wall = seconds_since(started);
  if (progress) show_progress(stretches, plan, options, wall, true);
  if (startup_timings_enabled()) print_timeline(stretches, plan, options.fps, planned_at, children_ended_at, wall);

  const SongPositionText first = song_position_text(plan.positions[plan.first]);
  const SongPositionText last = song_position_text(plan.positions[plan.first + std::max(kept, 1LL) - 1]);
  // Frames on disk stay whatever became of the soundtrack; a video that
  // could not be joined is gone.
  const std::string cause = failed ? children.failure : cause_of(join_error.c_str());
  if (failed || !joined) {
    if (kept > 0 && (joined || !video))
      std::fprintf(stderr, "invite: capture: %s; frames 0 to %lld (%s to %s) are in %s\n", cause.c_str(), kept - 1,
                   first.text, last.text, options.out);
    else
      std::fprintf(stderr, "invite: capture: %s; nothing was kept\n", cause.c_str());
    return 1;
  }
  if (!complete) {
    if (kept > 0)
      std::fprintf(stderr, "invite: capture: stopped by a quit request; the %lld frames written (%s to %s) are in %s\n",
                   kept, first.text, last.text, options.out);
    else
      std::fprintf(stderr, "invite: capture: stopped by a quit request before its first frame\n");
    return 1;
  }
  char early[96] = "";
  const int asked = options.to_position >= 0 ? options.to_position : kShowEndPosition;
  if (plan.module_ends) {
    std::snprintf(early, sizeof early, "; the module ended at %s, before %s",
                  song_position_text(plan.positions.back()).text, song_position_text(asked).text);
  } else if (asked >= kShowEndPosition && music_module_file_chosen()) {
    std::snprintf(early, sizeof early, "; the show ended at %s, before the module's end",
                  song_position_text(kShowEndPosition).text);
  }
  const double seconds = static_cast<double>(capture_audio_frames_at(plan.end, options.fps) -
                                             capture_audio_frames_at(plan.first, options.fps)) /
                         kCaptureAudioRate;
  std::fprintf(stderr, "capture: %lld frames (%s to %s), %.2f s of sound, in %.1f s (%.1f frames/s), %d processes -> %s%s\n",
               kept, first.text, last.text, seconds, wall, wall > 0 ? static_cast<double>(plan.end) / wall : 0.0, count,
               options.out, early);
  return 0;
}

bool capture_stretch_from_environment(CaptureOptions* options) {
  const char* stretch_text = std::getenv(kStretchVariable);
  const char* part = std::getenv(kPartVariable);
  if (!stretch_text || !part || !std::getenv(kProgressVariable)) return false;
  long long first = 0, end = 0;
  int number = 0, video = 0;
  if (std::sscanf(stretch_text, "%lld %lld %d %d", &first, &end, &number, &video) != 4) return false;
  options->first_frame = first;
  options->end_frame = end;
  options->stretch.first_number = number;
  options->stretch.png_workers = 1;
  options->stretch.video = static_cast<CaptureStretchVideo>(video);
  if (options->stretch.video == CaptureStretchVideo::none) options->stretch.sound_path = part;
  else options->out = part;
  return true;
}

namespace {

FILE* progress_file = nullptr;
long long stretch_first = 0;
long long drawn_count = 0;
int written_count = 0;
double cpu_before_stretch = 0;  // processor seconds before the stretch's first frame

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void tell_progress() {
  if (!progress_file) return;
  std::rewind(progress_file);
  std::fprintf(progress_file, "%12lld %12d %12.3f %12.3f\n", drawn_count, written_count, cpu_before_stretch,
               cpu_seconds());
  std::fflush(progress_file);
}

void on_stretch_frame(long long frame, int, bool written) {
  if (frame < stretch_first) return;
  if (frame == stretch_first) cpu_before_stretch = cpu_seconds();
  drawn_count = frame - stretch_first + 1;
  if (written) ++written_count;
  tell_progress();
}

}  // namespace

int run_capture_stretch(const CaptureOptions& options) {
  progress_file = std::fopen(std::getenv(kProgressVariable), "wb");
  stretch_first = options.first_frame;
  tell_progress();
  // The parent stops this child by closing its standard input.
  std::thread([] {
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    request_quit();
  }).detach();
  CaptureOptions own = options;
  own.on_frame = on_stretch_frame;
  const int status = run_capture(own);
  tell_progress();
  if (progress_file) std::fclose(progress_file);
  progress_file = nullptr;
  return status;
}
