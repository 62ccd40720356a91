// The page's messages for the window logic: the page's handlers (keys,
// resize, the end of the show) queue them here, and the window logic takes
// them as it takes SDL's elsewhere (platform/events.h).
#pragma once

#include "platform/events.h"

// Queues `message` behind those waiting; false when the queue is full.
bool events_web_push(const WindowMessage& message);
