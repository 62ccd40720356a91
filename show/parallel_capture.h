// A capture shared between processes: the frames are split into stretches
// of about equal cost, each rendered by a child process of this program at
// once, and joined in order into the one output that a single process would
// have written (the same PNG frames and soundtrack, or a video that decodes
// to the same pictures and sound).
#pragma once

#include "show/capture.h"

// The processes a capture uses by default: one a processor, as far as the
// memory available now holds one child each; at least 1.
int capture_default_jobs();

// Runs the capture over up to `jobs` processes (0: capture_default_jobs(),
// and no more than the capture's length makes worth starting), each started as this program with
// `module_path` (or null) and a stretch of the frames. A capture that one
// process serves as well (one job, nothing to write, a module that ends
// before the stretch) runs as run_capture. The exit status, as run_capture's:
// a quit request or a failing child stops every child, keeps the frames
// written from the capture's first frame without a gap (and their sound),
// and says so in one line.
int run_parallel_capture(const CaptureOptions& options, int jobs, const char* module_path);

// In a child started by run_parallel_capture: adds its stretch to `options`
// and returns true; false in any other process.
bool capture_stretch_from_environment(CaptureOptions* options);
// The child's run: run_capture over its stretch, its progress told to the
// parent, and stopped (as by a quit request) when the parent closes its
// standard input.
int run_capture_stretch(const CaptureOptions& options);
