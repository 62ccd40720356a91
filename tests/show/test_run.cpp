// Whole runs in a real window: the endings and the init failure report.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "music/music_control.h"
#include "runtime/clock.h"
#include "runtime/quit.h"
#include "runtime/window.h"
#include "show/run.h"

namespace {

struct Run : ::testing::Test {
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    register_window_class();
    sort_key_table();
    clock_init();
    set_error_boxes_enabled(false);
  }
  // The window system stays up to the end of the process: shutting SDL's
  // video down unloads the libraries the leak checker needs to name.
  void SetUp() override { clear_quit_request(); }
};

std::atomic<int> routine_calls[4];
int ok() { return ++routine_calls[0], 1; }
int ok_too() { return ++routine_calls[1], 1; }
int fails() { return ++routine_calls[2], 0; }
int never() { return ++routine_calls[3], 1; }
int quits() {
  request_quit();
  return ++routine_calls[0], 1;
}

void reset_calls() {
  for (auto& c : routine_calls) c = 0;
}

// Pushes an event into SDL's queue from another thread, as the window system
// would deliver it: `ms` after the music has started playing (so that the
// show is in its frame loop), or after a minute at the latest.
std::thread push_while_playing(SDL_Event event, int ms) {
  return std::thread([event, ms]() mutable {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!music_is_playing() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    SDL_PushEvent(&event);
  });
}

TEST_F(Run, EscapeEndsTheRunningShow) {
  reset_calls();
  SDL_Event escape{};
  escape.type = SDL_KEYUP;
  escape.key.keysym.sym = SDLK_ESCAPE;
  std::thread pusher = push_while_playing(escape, 300);
  RunSettings settings;  // the show's own start-up
  settings.fullscreen_answer = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_show(settings), 0);
  pusher.join();
  EXPECT_EQ(quit_requested(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(music_is_playing(), 0);  // the music was stopped and released
}

TEST_F(Run, ClosingTheWindowEndsTheShow) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  std::thread pusher = push_while_playing(close, 300);
  RunSettings settings;
  settings.fullscreen_answer = 0;
  EXPECT_EQ(run_show(settings), 0);
  pusher.join();
  EXPECT_EQ(quit_requested(), 1);
}

TEST_F(Run, FailingRoutineIsReportedWithItsIndex) {
  reset_calls();
  const InitRoutine list[] = {ok, ok_too, fails, never, nullptr};
  RunSettings settings;
  settings.fullscreen_answer = 0;
  settings.init_routines = list;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_show(settings), 1) << "a show that never started is not a success";
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Init routine 2 failed\n"), std::string::npos) << errors;
  EXPECT_EQ(routine_calls[3], 0);
  EXPECT_EQ(quit_requested(), 0);
}

TEST_F(Run, QuitDuringStartUpEndsBeforeTheNextRoutine) {
  reset_calls();
  const InitRoutine list[] = {quits, never, nullptr};
  RunSettings settings;
  settings.fullscreen_answer = 0;
  settings.init_routines = list;
  EXPECT_EQ(run_show(settings), 0);
  EXPECT_EQ(routine_calls[0], 1);
  EXPECT_EQ(routine_calls[3], 0);
}

// A caller that owns the loop sees one init routine per step, and a quit
// ends the steps with the run cleaned up by run_finish alone.
TEST_F(Run, StepsRunOneInitRoutineEach) {
  reset_calls();
  const InitRoutine list[] = {ok, ok_too, quits, never, nullptr};
  RunSettings settings;
  settings.fullscreen_answer = 0;
  settings.init_routines = list;
  run_begin(settings);
  EXPECT_TRUE(run_step());  // the set-up and the window
  EXPECT_EQ(routine_calls[0] + routine_calls[1], 0);
  EXPECT_TRUE(run_step());
  EXPECT_EQ(routine_calls[0], 1);
  EXPECT_EQ(routine_calls[1], 0);
  EXPECT_TRUE(run_step());
  EXPECT_EQ(routine_calls[1], 1);
  EXPECT_TRUE(run_step());  // `quits` runs; the next step hears the request
  EXPECT_EQ(routine_calls[0], 2);
  EXPECT_FALSE(run_step());
  EXPECT_FALSE(run_step()) << "an ended run stays ended";
  EXPECT_EQ(routine_calls[3], 0);
  EXPECT_EQ(run_finish(), 0);
  EXPECT_EQ(run_end(), RunEnd::quit);
}

}  // namespace
