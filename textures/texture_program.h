// The texture program: a byte string of 8-byte instructions run once at
// start-up, each calling one of twenty operators on the five work slots
// (texture_slots.h). Opcode 13, `upload`, turns a slot into a mipmapped GL
// texture and keeps an exact copy of its bytes; scenes read the results by
// upload index through texture_id() and texture_copy().
//
// An instruction with an opcode above 19, or naming a slot above 4 in a
// field its operator reads, is skipped; uploads past the eighth are ignored.
// So no program can write outside the tables.
#pragma once
#include "textures/texture_slots.h"

constexpr int kTextureOperatorCount = 20;
constexpr int kTextureCount = 8;        // GL textures the program can make
constexpr int kTextureCopyCount = 10;   // copy buffers taken from the arena

// Receives a private copy of its instruction.
using TextureOperator = void (*)(const TextureInstruction* ins);

// Makes a GL texture of 256 x 256 RGBA bytes and returns its name.
using TextureUploader = unsigned (*)(const unsigned char* rgba);

// Runs the instructions in `bytes`: byte_count / 8 of them, in order; bytes
// beyond the last whole instruction are ignored, as is a count below 8.
// Returns the number of instructions run (skipped ones not counted).
int run_texture_program(const unsigned char* bytes, int byte_count);

// Runs the program built into the show (data/texture_program.h). Returns the
// number of instructions run.
int run_builtin_texture_program();

// Takes the ten copy buffers from the MemoryArena. 1 on success, 0 when the
// arena runs out (the buffers taken before stay taken).
int texture_copies_init();

// InitRoutine: takes the copy buffers, then runs the built-in program with
// GL_TEXTURE_2D enabled (a GL context must be current). 1 on success, 0 when
// the arena cannot supply the buffers. After texture_program_prepare it only
// uploads what that computed, in the same order, and leaves the random
// sequence where the program would have left it.
int texture_program_init();

// The built-in program's computing without GL, ahead of texture_program_init
// and on any one thread (a start-up worker): the uploads' bytes are kept in
// buffers of their own until texture_program_init takes them. Touches no
// state that texture_program_init's thread uses in the meantime, except the
// texture slots; the caller orders the two (a join).
void texture_program_prepare();

// [13] upload: slot D becomes the next texture (when fewer than eight were
// made): a GL name from the uploader, and its bytes, A included, copied into
// the next copy buffer (if the buffers were taken). The texture stays bound.
void upload(const TextureInstruction* ins);

// GL texture name of upload index 0..7; 0 before that upload or for any
// other index.
unsigned texture_id(int index);

// The RGBA copy of texture `index`: buffers 0..7 hold the uploads, 8 and 9
// stay zero. Null for other indices or before texture_copies_init.
unsigned char* texture_copy(int index);

// Number of uploads made so far; also the index the next one fills.
int texture_upload_count();

// Writes texture0.png .. texture7.png (256 x 256 RGBA, row 0 at the top)
// into the existing directory `dir` from texture_copy(0..7), with A written
// as 255 so the pictures are opaque. 1 on success, 0 when the copies are
// missing or a file cannot be written.
int texture_program_export(const char* dir);

// ---- for tests, benchmarks and tools --------------------------------------

// Replaces the GL uploader (null restores it), so that programs run without
// a GL context.
void texture_set_uploader(TextureUploader uploader);

// Forgets all results: slots cleared, upload count and names 0, copy
// buffers dropped (the arena keeps them); work from texture_program_prepare
// not yet taken stays. The show itself never needs this.
void texture_program_reset();
