// Where the show ends: the Timeline's closing entry, order 30, row 0. The
// live show, a capture and the soundtrack of the show's own song stop there.
#pragma once

constexpr int kShowEndPosition = 30 * 64;
