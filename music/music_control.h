// The run's view of the music: start it, see it play, read where it is, stop.
#pragma once

int music_start();       // starts the song from order 0, row 0; 1
int music_is_playing();  // nonzero once playback has begun
int song_position();     // order * 64 + row of the audio now being heard
int music_shutdown();    // stops playback and releases the song and the device; 1
