#include "show/startup_work.h"

#include "screen/pattern_textures.h"
#include "show/startup_timings.h"
#include "textures/texture_program.h"

#if defined(__EMSCRIPTEN__)

void startup_work_begin() {}
void startup_work_finish() {}

#else
#include <thread>

namespace {

std::thread worker;

// In the init routines' order: each part starts from the random sequence
// the part before it leaves, as it would in the routines.
void prepare() {
  texture_program_prepare();
  pattern_textures_prepare();
}

}  // namespace

void startup_work_begin() {
  if (!worker.joinable()) worker = std::thread(prepare);
}

void startup_work_finish() {
  if (!worker.joinable()) return;
  worker.join();
  startup_timings_mark("waiting for the worker");
}

#endif
