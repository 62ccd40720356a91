#include "music/periods.h"

namespace {

// Periods of one octave in steps of 1/8 semitone, as the Amiga periods go:
// a row holds one semitone at finetunes 0..7 (the first row: C at -8..-1).
constexpr int kAmigaFinePeriods[12 * 8] = {
    907, 900, 894, 887, 881, 875, 868, 862,  // C  at -8..-1
    856, 850, 844, 838, 832, 826, 820, 814,  // C
    808, 802, 796, 791, 785, 779, 774, 768,  // C#
    762, 757, 752, 746, 741, 736, 730, 725,  // D
    720, 715, 709, 704, 699, 694, 689, 684,  // D#
    678, 675, 670, 665, 660, 655, 651, 646,  // E
    640, 636, 632, 628, 623, 619, 614, 610,  // F
    604, 601, 597, 592, 588, 584, 580, 575,  // F#
    570, 567, 563, 559, 555, 551, 547, 543,  // G
    538, 535, 532, 528, 524, 520, 516, 513,  // G#
    508, 505, 502, 498, 494, 491, 487, 484,  // A
    480, 477, 474, 470, 467, 463, 460, 457,  // A#  (B comes from the next octave's first row)
};
constexpr int kAmigaSteps = 10 * 12 * 16;  // 10 octaves, 16 finetune steps per semitone

// Entry k of the 16-steps-per-semitone table: even entries come from the
// table above scaled to the octave (rounded up), odd ones lie halfway.
int amiga_table_entry(int k) {
  if (k & 1) {
    int next = k + 1 < kAmigaSteps ? k + 1 : k - 1;
    return (amiga_table_entry(k - 1) + amiga_table_entry(next)) / 2;
  }
  int octave = k / 192;
  int fine = (k % 192) / 2;
  return (kAmigaFinePeriods[fine] * 64 + (1 << octave) - 1) >> (octave + 1);
}

}  // namespace

int amiga_note_period(int note, int finetune) {
  int k = note * 16 + ((finetune >> 3) + 16);
  if (k < 0) k = 0;
  if (k > kAmigaSteps - 1) k = kAmigaSteps - 1;
  return amiga_table_entry(k);
}

int linear_note_period(int note, int finetune) { return kLinearBasePeriod - note * 64 - (finetune >> 3) * 4; }
