// The run's view of the music: start it, see it play, read where it is, stop.
#pragma once

int music_start();       // starts the song from order 0, row 0; 1
int music_is_playing();  // nonzero once playback has begun
int song_position();     // the SongPosition (song_position.h) of the audio now being heard
// Nonzero once the audio now being heard lies past the module's end: the
// song passed its last order or jumped back to a position it had played.
int music_has_ended();
int music_shutdown();    // stops playback and releases the song and the device; 1
