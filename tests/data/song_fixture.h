// The show's song as the show loads it: the embedded module image through the
// memory stream, with or without a synthesis callback.
#pragma once
#include <cstdint>

#include "music/song.h"

// The byte count at the head of the image.
uint32_t song_image_count();

// Sets up an arena and the memory stream over the embedded module and loads
// it with `synth`; null when the loader refuses it. song_free it afterwards.
Song* song_fixture_load(SampleSynthCallback synth);

// The cell of channel `channel` on `row` of the pattern order `order` plays.
const PatternCell& song_cell(const Song* song, int order, int row, int channel);

// True when a channel starts instrument `instrument` (1-based) on that row.
bool song_triggers(const Song* song, int order, int row, int instrument);

// The volume the trigger of `instrument` on that row starts with (the
// volume column or the sample's own volume), -1 when it is not triggered.
int song_trigger_volume(const Song* song, int order, int row, int instrument);
