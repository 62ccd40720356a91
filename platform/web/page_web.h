// The page's share of the live show: its keys become window messages, and
// the canvas's drawing buffer follows the canvas's size on the page.
#pragma once

// Listens to the page's keys from now on: key presses and releases become
// key messages (platform/events.h), so that Escape ends the show as it does
// in a window.
void page_listen_to_keys();

// Sizes the canvas's drawing buffer to the canvas's size on the page in
// device pixels, so that the picture is scaled once, by the show (4:3 with
// black bars, whole multiples pixel-sharp), and not again by the browser.
// A size message follows a change. Cheap when nothing changed: called once
// a frame.
void page_fit_canvas();
