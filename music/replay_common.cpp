/*
 * Holds the steps that the tick code and both effect sets share. An effect context gathers a
 * channel, its cell in the current row and the instrument and sample looked up for it; the effect
 * bodies then change the channel or song and mostly raise update flags for later work. Tempo
 * changes become frames per tick here, and a bitmap in the Song remembers the positions played.
 */
#include "music/replay_common.h"

#include <climits>

#include "music/mixer.h"
#include "runtime/song_position.h"

namespace {

constexpr int kLowestBpm = 32, kHighestBpm = 255;  // what the format can store

// The bit of (order, row) in Song::played.
int played_bit(int order, int row) { return song_position_make(order & 255, row & 255); }

}  // namespace

const PatternCell& cell_of(const Song* song, int channel) {
  const Pattern& pattern = song->patterns[song->order_table[song->order]];
  // Cells lie row by row: with 4 channels, row 2, channel 1 is cell 9.
  return pattern.cells[song->row * song->channel_count + channel];
}

void look_up(const Song* song, const Channel* ch, const Instrument** instrument, const Sample** sample) {
  // An instrument number past the end gets the empty pair, so the array is not read out of bounds.
  if (ch->instrument >= song->instrument_count) {
    *instrument = &empty_instrument;
    *sample = &empty_sample;
    return;
  }
  const Instrument* ins = &song->instruments[ch->instrument];
  int k = ins->keymap[ch->note];
  *instrument = ins;
  *sample = k < kMaxSamplesPerInstrument ? ins->samples[k] : &empty_sample;
}

EffectContext effect_context(Song* song, int c) {
  Channel* ch = &channel_slots()[c];
  const PatternCell& cell = cell_of(song, c);
  EffectContext e = {song, ch, &cell, nullptr, nullptr, cell.parameter, cell.parameter >> 4, cell.parameter & 15};
  look_up(song, ch, &e.ins, &e.sample);
  return e;
}

EffectContext volume_column_context(const EffectContext& e) {
  // Works on a copy, so the effect column's own y survives; p and x still come from that column.
  EffectContext v = e;
  v.y = e.cell->volume_column & 15;
  return v;
}

void fade_out(Channel* ch, const Instrument* ins) {
  ch->fadeout_volume -= ins->fadeout;
  if (ch->fadeout_volume < 0) ch->fadeout_volume = 0;
  ch->update_flags |= kUpdateVolume;
}

void effect_none(EffectContext&) {}

void effect_set_panning(EffectContext& e) {
  e.ch->panning = e.p;
  e.ch->update_flags |= kUpdatePanning;
}

void effect_global_volume(EffectContext& e) {
  e.song->global_volume = e.p > 64 ? 64 : e.p;
  e.ch->update_flags |= kUpdateVolume;
}

void effect_volume_slide_memory(EffectContext& e) {
  if (e.p) e.ch->volume_slide_memory = static_cast<uint8_t>(e.p);
}

void volume_column_set_volume(EffectContext& e) {
  const int v = e.cell->volume_column;
  // Callers pass 0x10 or more, as a lower byte would give a negative volume; 0x50 gives 64.
  if (v > 0x50) return;
  e.ch->volume = v - 16;
  e.ch->tremor_muted = 0;  // a volume set is heard at once
  e.ch->update_flags |= kUpdateVolume;
}

void volume_column_set_panning(EffectContext& e) {
  e.ch->panning = e.y * 16;
  e.ch->update_flags |= kUpdatePanning;
}

bool take_sample_offset(Channel* ch, const Sample* sample, int parameter) {
  if (parameter) ch->sample_offset_memory = parameter;
  uint32_t offset = static_cast<uint32_t>(ch->sample_offset_memory) * 256;
  // The memory above is updated even when the offset is refused. Parameter 0x12 asks for value
  // 4608.
  if (offset >= sample->loop_start + sample->loop_length) return false;
  ch->voice->start_offset = offset;
  return true;
}

void set_speed_or_bpm(Song* song, int parameter) {
  if (parameter < 32) song->speed = parameter;
  else set_bpm(song, parameter);
}

int frames_per_tick(int bpm, int rate) {
  if (bpm < 1) bpm = 1;
  if (rate < 1) rate = 1;
  double frames = double{1000.0f} / (bpm * double{0.4f}) * rate * double{0.001f};
  // Checked as a double, because converting a value beyond int's range is undefined.
  if (frames >= INT_MAX) return INT_MAX;
  return frames < 1 ? 1 : static_cast<int>(frames);  // a tick always renders something
}

void set_bpm(Song* song, int bpm) {
  song->bpm = clamp(bpm, kLowestBpm, kHighestBpm);
  // Uses the limited BPM and the mixer's current rate, so the mixer must have its rate first;
  // start_playback resets it before replay_start.
  song->samples_per_tick = frames_per_tick(song->bpm, mixer_output_rate());
}

bool row_played(const Song* song, int order, int row) {
  int k = played_bit(order, row);
  // Bit 19 is bit 3 of byte 2.
  return (song->played[k >> 3] >> (k & 7)) & 1;
}

void mark_row_played(Song* song, int order, int row) {
  int k = played_bit(order, row);
  song->played[k >> 3] = static_cast<uint8_t>(song->played[k >> 3] | 1 << (k & 7));
}

// Once cleared, coming onto this row again does not count as a loop in enter_next_position.
void forget_row_played(Song* song, int order, int row) {
  int k = played_bit(order, row);
  song->played[k >> 3] = static_cast<uint8_t>(song->played[k >> 3] & ~(1 << (k & 7)));
}
