// Writes a loaded Song back as a standard Extended Module: every pattern slot
// (the empty ones the orders name included), every instrument with its
// envelopes, and every sample as 16-bit delta-coded values, synthesised
// bodies included, so that trackers open it and play the real sounds.
// Loading the file again gives the same song model (with the song length
// asked for).
#pragma once

struct Song;

// `orders`: how many entries of the order table the file plays (from the
// first), 0 or more than the song has for all of them; the restart position
// moves to 0 when it falls beyond them. Prints "path: reason" and returns
// false when the file cannot be written.
bool xm_export_song(const Song* song, const char* path, int orders);
