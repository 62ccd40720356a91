// The run: start-up, the frame loop and shutdown.
#pragma once

#include "runtime/scene.h"

// How frames are presented and how time moves from one to the next. The
// live show paces itself to the display; a capture steps a virtual clock and
// keeps every frame.
struct FrameDriver {
  void (*start)();     // the music is playing: sets the first target time
  double (*target)();  // target time of the frame being drawn
  void (*wait)();      // until the moment to present
  void (*present)();   // shows (or keeps) the drawn frame
  void (*finish)();    // after presenting: computes the next target time
  int (*done)();       // nonzero ends the show after this frame; may be null
  // Nonzero when the frame about to be made at `position` is to be drawn;
  // a frame that is not (a capture's frames before its stretch) only steps
  // the handlers' state, wherever its Scene allows (Scene::unseen). May be
  // null: every frame is drawn.
  int (*draws)(int position) = nullptr;
};

// Paced to the display's refresh, presented by swapping buffers.
extern const FrameDriver live_frame_driver;

struct RunSettings {
  // -1: ask the fullscreen question; 0: windowed; 1: fullscreen.
  int fullscreen_answer = -1;
  // A null-terminated list of init routines to run instead of the show's
  // own (tests); null for the built-in list.
  const InitRoutine* init_routines = nullptr;
  // Null for the live show.
  const FrameDriver* frame_driver = nullptr;
  // The window is never shown (offline modes).
  bool hidden_window = false;
};

// The whole show. 0 when it ran (to its end, to the module's end, to the
// frame driver's end or to a quit request); 1 when it could not start (no
// memory, no window, a failing init routine, music that does not start),
// after the reason has gone to stderr.
int run_show(const RunSettings& settings);

// The same run in steps, for a caller whose loop is not its own (a browser
// calls back once a frame): run_show is run_begin, run_step until it returns
// false, then run_finish.
void run_begin(const RunSettings& settings);
// One step: the set-up with the window, one init routine with its loading
// bar, a look at the starting music, or one frame of the show. False once the
// run has ended; nothing is released before run_finish.
bool run_step();
// The run's one clean-up, whatever step it ended at: shuts the music down,
// releases what was made, reports a failure. What run_show returns.
int run_finish();

// How the last run_show ended.
enum class RunEnd {
  startup_failed,  // nothing was shown
  quit,            // a quit request: Escape, a closed window, a signal
  show_end,        // the Timeline's closing entry
  module_end,      // the module ended before the show did
  driver_done,     // the frame driver ended it (a capture's end or failure)
};
RunEnd run_end();
// The SongPosition the last frame was drawn at; -1 before the first frame.
int run_last_position();

