// Where the show ends: the Timeline's closing entry, order 30, row 0. The
// live show, a capture and the soundtrack of the show's own song stop there.
#pragma once

#include "runtime/song_position.h"

constexpr int kShowEndPosition = song_position_make(30, 0);
