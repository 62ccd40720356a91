// Start-up work that needs no GL, done on a thread of its own while the
// window system and the GL context come up: the texture program's computing and the pattern images.
// The init routines that use it take its results after startup_work_finish;
// the results are the same bytes as when the routines compute them
// themselves. Where threads are not available (the browser build) nothing
// starts and the routines compute as before.
#pragma once

// Starts the work; at most once before startup_work_finish.
void startup_work_begin();
// Waits for the work to end; does nothing when none was started (or after
// the first call).
void startup_work_finish();
