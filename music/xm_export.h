// Writes a loaded Song back as a standard Extended Module: every pattern slot
// (the empty ones the orders name included), every instrument with its
// envelopes, and every sample as 16-bit delta-coded values, synthesised
// bodies included, so that trackers open it and play the real sounds.
// Loading the file again gives the same song model.
#pragma once

struct Song;

// Prints "path: reason" and returns false when the file cannot be written.
bool xm_export_song(const Song* song, const char* path);
