/*
 * Interprets 8-byte instructions that draw into the shared work slots, and gathers the slots that
 * upload publishes as GL textures plus byte copies. run_texture_program checks an instruction
 * against the operator table, then calls the operator, whose result stays in its slot for later
 * instructions. upload either records bytes in prepared or, through take_upload, fills the next
 * index in tables. texture_program_prepare may do the computing ahead of time;
 * texture_program_init then only replays the recorded uploads, and otherwise runs the program
 * itself.
 */
#include "textures/texture_program.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/texture_program.h"
#include "platform/png_write.h"
#include "runtime/arena.h"
#include "runtime/random.h"
#include "textures/texture_filters.h"
#include "textures/texture_generators.h"
#include "textures/texture_gl.h"

namespace {

// The slot fields an operator reads; the interpreter checks only those, so
// leftovers in the other fields do not stop an instruction.
enum SlotFields : uint8_t { kReadsD = 1, kReadsA = 2, kReadsB = 4 };

struct TextureOperatorEntry {
  TextureOperator run;
  uint8_t slot_fields;
};

constexpr uint8_t kD = kReadsD, kDA = kReadsD | kReadsA, kDAB = kReadsD | kReadsA | kReadsB;

// The opcode is the index, so the order of the rows is part of the program format. A mask must
// name every slot field its operator uses, whether as source or target: texture_slot returns null
// for an index above 4, and slots_valid tests only the fields in the mask.
const TextureOperatorEntry texture_operators[kTextureOperatorCount] = {
    {clear, kD},            //  0
    {sine_plasma, kD},      //  1
    {value_noise, kD},      //  2
    {radial_wave, kD},      //  3
    {checker, kD},          //  4
    {sine_warp, kDA},       //  5
    {displace, kDAB},       //  6
    {multiply, kDAB},       //  7
    {invert, kDA},          //  8
    {yuv_adjust, kDA},      //  9
    {mix, kDAB},            // 10
    {tone_curve, kDA},      // 11
    {hsv_adjust, kDA},      // 12
    {upload, kD},           // 13
    {blur, kDA},            // 14
    {shift, kDA},           // 15
    {plasma_fractal, kD},   // 16
    {blend, kDAB},          // 17
    {cells, kD},            // 18
    {scale_channels, kDA},  // 19
};

struct TextureTables {
  unsigned ids[kTextureCount];                     // GL names by upload index
  int upload_count;                                // uploads made so far
  unsigned char* copies[kTextureCopyCount];        // arena buffers, 262144 bytes each
  TextureUploader uploader = texture_gl_upload;
};

TextureTables tables;

bool slots_valid(const TextureInstruction& ins, uint8_t fields) {
  // The indices are unsigned bytes, so an upper bound is enough.
  if ((fields & kReadsD) && ins.d >= kTextureSlotCount) return false;
  if ((fields & kReadsA) && ins.a >= kTextureSlotCount) return false;
  if ((fields & kReadsB) && ins.b >= kTextureSlotCount) return false;
  return true;
}

// What texture_program_prepare computed for texture_program_init.
struct Prepared {
  bool recording;  // upload() keeps the bytes here instead of making a texture
  bool ready;
  int count;
  uint32_t rand_after;  // the random sequence's state at the program's end
  unsigned char uploads[kTextureCount][kTextureBytes];
};
Prepared prepared;

// Upload index upload_count from `rgba`: a GL name and the copy.
void take_upload(const unsigned char* rgba) {
  // One index serves both the name and the copy, and it is not checked here: callers make sure
  // upload_count is below kTextureCount.
  tables.ids[tables.upload_count] = tables.uploader(rgba);
  // Before texture_copies_init the pointer is null, and the upload yields just a name.
  if (unsigned char* copy = tables.copies[tables.upload_count]) std::memcpy(copy, rgba, kTextureBytes);
  ++tables.upload_count;
}

}  // namespace

int run_texture_program(const unsigned char* bytes, int byte_count) {
  if (!bytes || byte_count < 8) return 0;
  const int count = byte_count / 8;
  int run = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned char* b = bytes + i * 8;
    const TextureInstruction ins{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
    if (ins.opcode >= kTextureOperatorCount) continue;
    const TextureOperatorEntry& op = texture_operators[ins.opcode];
    if (!slots_valid(ins, op.slot_fields)) continue;
    op.run(&ins);
    ++run;
  }
  return run;
}

int run_builtin_texture_program() {
  // The length is stored low byte first: bytes 16 and 1 would mean 16 + 256 = 272 bytes, or 34
  // instructions.
  const int byte_count = kTextureProgram[0] | kTextureProgram[1] << 8;
  return run_texture_program(kTextureProgram + 2, byte_count);
}

int texture_copies_init() {
  for (unsigned char*& copy : tables.copies) {
    // A repeated call takes new buffers and replaces the old pointers.
    copy = static_cast<unsigned char*>(arena_alloc(kTextureBytes));
    if (!copy) return 0;
  }
  return 1;
}

int texture_program_init() {
  if (!texture_copies_init()) return 0;
  glEnable(GL_TEXTURE_2D);
  if (prepared.ready) {
    for (int i = 0; i < prepared.count && tables.upload_count < kTextureCount; ++i) take_upload(prepared.uploads[i]);
    rand_seed(prepared.rand_after);
    // The recorded uploads are used once; a later init runs the program again.
    prepared.ready = false;
  } else {
    run_builtin_texture_program();
  }
  glDisable(GL_TEXTURE_2D);
  return 1;
}

void texture_program_prepare() {
  prepared.count = 0;
  prepared.recording = true;
  run_builtin_texture_program();
  prepared.recording = false;
  // Read only after the program has run, since its generators reseed and advance the sequence.
  prepared.rand_after = rand_state();
  prepared.ready = true;
}

void upload(const TextureInstruction* ins) {
  const TextureSlot* slot = texture_slot(ins->d);
  // Tested before anything in tables is touched, so a recording run needs no GL context and leaves
  // the upload count alone.
  if (prepared.recording) {
    if (prepared.count < kTextureCount) std::memcpy(prepared.uploads[prepared.count++], slot->rgba, kTextureBytes);
    return;
  }
  if (tables.upload_count >= kTextureCount) return;  // the name table is full
  take_upload(slot->rgba);
}

unsigned texture_id(int index) { return index >= 0 && index < kTextureCount ? tables.ids[index] : 0; }

unsigned char* texture_copy(int index) {
  return index >= 0 && index < kTextureCopyCount ? tables.copies[index] : nullptr;
}

int texture_upload_count() { return tables.upload_count; }

int texture_program_export(const char* dir) {
  if (!dir) return 0;
  // Opaque copies: the A byte carries no meaning and is mostly 0, which
  // would make the pictures invisible in a viewer.
  std::vector<unsigned char> opaque(kTextureBytes);
  for (int i = 0; i < kTextureCount; ++i) {
    const unsigned char* copy = texture_copy(i);
    if (!copy) return 0;
    std::memcpy(opaque.data(), copy, kTextureBytes);
    for (int k = 3; k < kTextureBytes; k += 4) opaque[k] = 255;
    char path[4096];
    // snprintf returns the length the whole path needs, so 4096 or more means it was cut short.
    if (std::snprintf(path, sizeof path, "%s/texture%d.png", dir, i) >= static_cast<int>(sizeof path)) return 0;
    if (!png_write_rgba(path, opaque.data(), kTextureSide, kTextureSide, kTextureSide * 4, false, 6)) return 0;
  }
  return 1;
}

void texture_set_uploader(TextureUploader uploader) {
  tables.uploader = uploader ? uploader : texture_gl_upload;
}

void texture_program_reset() {
  texture_slots_clear();
  // Saved because a fresh TextureTables would bring back the GL uploader and drop one set through
  // texture_set_uploader.
  const TextureUploader uploader = tables.uploader;
  tables = TextureTables{};
  tables.uploader = uploader;
}
