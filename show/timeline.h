// The scene Timeline: which handlers draw each frame, keyed by the song.
//
// A Scene starts at a SongPosition (runtime/song_position.h) and lists the handlers
// that together draw a frame. The Timeline is the list of Scenes in order,
// closed by an entry without handlers whose start is where the show ends.
#pragma once
#include <cstdint>

#include "runtime/scene.h"

struct Scene {
  int start;              // SongPosition at which the Scene begins
  int handler_count;      // 0 only for the closing entry
  int extra_count;        // never called; 0 in the built-in Timeline
  SceneHandler* handlers; // called in order every frame
  SceneHandler* extras;   // or null
  // Called instead of `handlers` on a frame that is made but not drawn:
  // their state steps without GL (show/handler_table.h). Null when a handler
  // has none: the Scene is drawn on every frame, so that a picture built on
  // earlier pictures starts from the Scene's start.
  SceneHandler* unseen;
};

struct Timeline {
  int count;  // Scenes, the closing entry included
  Scene* scenes;
};

// Reads a Timeline stream into the arena. The stream is: per entry, start,
// handler count, that many handler ids, extra count, that many ids; the
// closing entry is start followed by 0. Null when the arena is exhausted, or
// when the stream ends early or names an unknown handler.
Timeline* parse_timeline_stream(const int32_t* stream, int length);
// The built-in Timeline.
Timeline* parse_timeline();

// The Scene current after a frame at `position`, given the one before: the
// next Scene once the position has reached its start, at most one step per
// frame (a jump over several boundaries is caught up one per frame).
int timeline_advance(const Timeline* timeline, int cursor, int position);

