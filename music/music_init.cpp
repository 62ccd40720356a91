/*
 * Ties the module image built into the program to the routines that take an image as an argument,
 * so callers name neither the image nor the sample synthesiser; results come back unchanged.
 */
#include "music/music_init.h"

#include "data/module_image.h"
#include "music/music.h"
#include "music/synth.h"

int music_init() { return music_init_from_image(module_image, synth_fill_sample); }

int music_render_wav(const char* path, int end_position) {
  return music_render_wav_from_image(module_image, path, end_position);
}

int music_export_module(const char* path, int orders) {
  return music_export_module_from_image(module_image, path, orders);
}

bool music_stretch_frames(const char* label, int from_position, int end_position, uint64_t limit, uint64_t* frames) {
  return music_stretch_frames_from_image(module_image, label, from_position, end_position, limit, frames);
}
