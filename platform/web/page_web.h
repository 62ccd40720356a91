// The page's share of the live show: its keys become window messages, and
// the canvas takes its place on the page.
#pragma once

// Listens to the page's keys from now on: key presses and releases become
// key messages (platform/events.h), so that Escape ends the show as it does
// in a window.
void page_listen_to_keys();

// The page's viewport in device pixels; false when it has no size.
bool page_viewport(int* width, int* height);

// Shows the canvas's 640 x 480 drawing buffer in the viewport's rectangle
// (device pixels, lower-left origin, as the show places its picture): the
// browser scales it, with nearest sampling unless `linear`. The page around
// it is black. Cheap when nothing changed.
void page_place_canvas(int x, int y, int width, int height, bool linear);
