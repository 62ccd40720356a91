#include "textures/texture_slots.h"

#include <cstring>

namespace {
// Static storage, so every byte is 0 before the program's first instruction.
TextureSlot slots[kTextureSlotCount];
}  // namespace

TextureSlot* texture_slot(int index) {
  return index >= 0 && index < kTextureSlotCount ? &slots[index] : nullptr;
}

void texture_slots_clear() { std::memset(slots, 0, sizeof slots); }
