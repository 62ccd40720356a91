// The two function kinds the run dispatches through its tables.
#pragma once

// Draws (part of) one frame. Called once per frame while its Scene is current,
// on the main thread with the GL context current and the back buffer selected:
//   order  the song's order index (song_position_order)
//   row    the row in the playing pattern, 0..255 (song_position_row)
//   time   seconds since the music was first seen playing, at which this
//          frame is meant to appear
//   dt     time minus the previous frame's time; 0 on the first frame
// A drawing handler brackets its work with glPushAttrib(GL_ALL_ATTRIB_BITS) /
// glPopAttrib() and loads its own matrices; only the framing handlers (the
// viewports) and the clearing handlers leave state set for those after them.
using SceneHandler = void (*)(int order, int row, double time, double dt);

// One start-up step; nonzero for success. Runs on the main thread with the GL
// context current and may draw into the back buffer (the loading bar is drawn
// over it afterwards).
using InitRoutine = int (*)();
