// Periods: the pitch of a note, in the replayer's units.
//
// With the linear table a period counts 64 per semitone down from
// kLinearBasePeriod (note 0); with the Amiga table it follows the frequency
// formula 14317056 / period. A higher period is a lower pitch.
#pragma once

constexpr int kLinearBasePeriod = 7680;  // 10 octaves x 12 semitones x 64

// The period of a 0-based note with the Amiga frequency table, in the units
// of the frequency formula 14317056 / period (C-4 at finetune 0: 1712),
// following the tracker's table of 8 finetune steps per semitone with the
// steps between interpolated. Notes beyond B-9 play as B-9.
int amiga_note_period(int note, int finetune);

// The period of a 0-based note with the linear table, finetune -128..127 in
// steps of 1/128 semitone (taken in steps of 1/16).
int linear_note_period(int note, int finetune);
