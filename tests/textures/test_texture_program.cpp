/*
 * Runs the texture interpreter on short hand-made programs and on the built-in one, then checks
 * how many instructions ran, what the slots hold and what was uploaded. An upload instruction
 * hands a slot's bytes to the installed uploader, here a fake that records them, and also keeps a
 * copy if copy buffers exist. Those buffers come from the arena, so a test that reads copies calls
 * texture_copies_init after the fixture has set up the arena and before it runs a program. The
 * export test reads its PNG files back and compares them with the same copies.
 */
#include "textures/texture_program.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/texture_program.h"
#include "runtime/arena.h"
#include "slot_fixture.h"

namespace {

// Stands in for the GL uploader: hands out names 101, 102, ... and keeps the
// bytes it was given.
struct FakeUploads {
  // Starts above 0 because texture_id answers 0 for an index without an upload. Upload i gets name
  // 101 + i.
  unsigned next_name = 101;
  std::vector<std::vector<unsigned char>> bytes;
};
// The upload callback takes no context argument, so its record has to be global. SetUp replaces
// it, which restarts the names at 101 for each test.
FakeUploads fake;

unsigned fake_upload(const unsigned char* rgba) {
  // Copies the bytes, since a later instruction may draw over the same slot before the test looks
  // at them.
  fake.bytes.emplace_back(rgba, rgba + kTextureBytes);
  return fake.next_name++;
}

// Leaves texture_copies_init to the tests, because some of them check what happens while there are
// no copy buffers.
struct ProgramTest : SlotTest {
  void SetUp() override {
    SlotTest::SetUp();
    fake = FakeUploads{};
    texture_set_uploader(fake_upload);
    ASSERT_EQ(arena_init(kArenaSize), 1);
  }
  void TearDown() override {
    texture_set_uploader(nullptr);
    arena_release();
    SlotTest::TearDown();
  }
};

// Packs each instruction into eight bytes in the order the interpreter reads them: instruction(4,
// 0, 200, 99, 8, 8, 7, 7) becomes 4, 0, 200, 99, 8, 8, 7, 7.
std::vector<unsigned char> program_of(std::initializer_list<TextureInstruction> list) {
  std::vector<unsigned char> bytes;
  for (const TextureInstruction& i : list) bytes.insert(bytes.end(), {i.opcode, i.d, i.a, i.b, i.p0, i.p1, i.p2, i.p3});
  return bytes;
}

bool all_zero(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Means "nothing was drawn" only if the slots were zero beforehand, so call texture_program_reset
// before the run being checked.
bool slots_untouched() {
  for (int s = 0; s < kTextureSlotCount; ++s)
    if (!all_zero(texture_slot(s)->rgba, kTextureBytes)) return false;
  return true;
}

// 64-bit FNV-1a: enough to notice any change in a texture.
uint64_t digest(const unsigned char* p, int n) {
  uint64_t h = 1469598103934665603ull;
  // The product wraps modulo 2^64, which is well defined for unsigned types. Multiplying after
  // each byte makes the order of the bytes count as well as their values.
  for (int i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// ---- the interpreter --------------------------------------------------------

TEST_F(ProgramTest, ByteCountDecidesHowManyInstructionsRun) {
  const auto bytes = program_of({instruction(13, 0, 0, 0), instruction(13, 0, 0, 0), instruction(13, 0, 0, 0)});
  struct Case {
    int byte_count, runs;
  };
  // The count is divided by 8 and rounded down, so 23 bytes give 2 instructions and the 7 left
  // over are ignored. Zero and negative counts run nothing.
  const Case cases[] = {{-8, 0}, {0, 0}, {1, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {23, 2}, {24, 3}};
  for (const Case& c : cases) {
    // Without the reset the uploads would add up over the cases, to 9 in all, and pass the limit
    // of eight.
    texture_program_reset();
    EXPECT_EQ(run_texture_program(bytes.data(), c.byte_count), c.runs) << c.byte_count << " bytes";
    EXPECT_EQ(texture_upload_count(), c.runs) << c.byte_count << " bytes";
  }
  EXPECT_EQ(run_texture_program(nullptr, 24), 0);
}

TEST_F(ProgramTest, OutOfRangeOpcodesAndSlotsAreSkipped) {
  struct Case {
    TextureInstruction ins;
    int runs;
  };
  // Only the slot fields that an opcode reads are checked, so the same bad number can reject one
  // instruction and be harmless in another. Slot 4 is the highest accepted here, slot 5 the lowest
  // refused.
  const Case cases[] = {
      {instruction(20, 0, 0, 0, 8, 8), 0},
      {instruction(255, 0, 0, 0, 8, 8), 0},
      {instruction(4, 5, 0, 0, 8, 8), 0},        // checker into slot 5
      {instruction(4, 255, 0, 0, 8, 8), 0},
      {instruction(15, 0, 5, 0, 1, 1), 0},       // shift from slot 5
      {instruction(17, 0, 1, 9, 0, 255), 0},     // blend with slot 9
      {instruction(6, 0, 1, 200, 128, 128), 0},  // displace by map 200
      {instruction(13, 7, 0, 0), 0},             // upload of slot 7
      {instruction(14, 0, 1, 0, 8), 1},          // blur of slot 4 is allowed
      // fields an operator does not read may hold anything
      {instruction(4, 0, 200, 99, 8, 8, 7, 7), 1},
      {instruction(15, 1, 0, 250, 3, 3), 1},
  };
  for (const Case& c : cases) {
    texture_program_reset();
    EXPECT_EQ(run_one(c.ins), c.runs) << "opcode " << int(c.ins.opcode) << " D " << int(c.ins.d);
    if (c.runs == 0) {
      EXPECT_TRUE(slots_untouched()) << "opcode " << int(c.ins.opcode);
      EXPECT_EQ(texture_upload_count(), 0);
    }
  }
  // A skipped instruction does not stop the ones after it.
  texture_program_reset();
  // Two rejected instructions come before a valid checker of two columns. Column 200 lies in the
  // right, white half, so 255 there shows that the third one ran.
  const auto bytes = program_of({instruction(99, 0, 0, 0), instruction(4, 9, 0, 0, 2), instruction(4, 0, 0, 0, 2)});
  EXPECT_EQ(run_texture_program(bytes.data(), static_cast<int>(bytes.size())), 1);
  EXPECT_EQ(pixel(0, 200, 0).r, 255);
}

TEST_F(ProgramTest, NinthUploadIsIgnored) {
  ASSERT_EQ(texture_copies_init(), 1);
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 10; ++i) {
    const auto step = program_of({instruction(4, 0, 0, 0, i + 1, 0), instruction(13, 0, 0, 0)});
    bytes.insert(bytes.end(), step.begin(), step.end());
  }
  // Ten checkers and ten uploads: the two uploads past the limit still count as run, though they
  // reach neither the uploader nor a copy.
  EXPECT_EQ(run_texture_program(bytes.data(), static_cast<int>(bytes.size())), 20);
  EXPECT_EQ(texture_upload_count(), 8);
  EXPECT_EQ(fake.bytes.size(), 8u);
  EXPECT_EQ(texture_id(7), 108u);
  EXPECT_EQ(texture_id(8), 0u);
  EXPECT_EQ(texture_id(-1), 0u);
  // There are ten copy buffers but at most eight uploads, so the last two exist and stay zero.
  EXPECT_TRUE(all_zero(texture_copy(8), kTextureBytes));
  EXPECT_TRUE(all_zero(texture_copy(9), kTextureBytes));
  EXPECT_EQ(texture_copy(10), nullptr);
  EXPECT_EQ(texture_copy(-1), nullptr);
}

TEST_F(ProgramTest, UploadWithoutCopyBuffersStillNamesTheTexture) {
  EXPECT_EQ(run_one(instruction(13, 2, 0, 0)), 1);
  EXPECT_EQ(texture_upload_count(), 1);
  EXPECT_EQ(texture_id(0), 101u);
  EXPECT_EQ(texture_copy(0), nullptr);
}

TEST_F(ProgramTest, FreshSlotsHaveZeroAlpha) {
  // Operators that rewrite only R, G and B leave a fresh slot's A at 0.
  ASSERT_EQ(texture_copies_init(), 1);
  const auto bytes = program_of({instruction(16, 1, 0, 0, 5, 124), instruction(3, 2, 0, 0, 96, 96, 96),
                                 instruction(13, 1, 0, 0), instruction(13, 2, 0, 0)});
  // Textures are numbered by upload order, not by slot: slot 1 becomes texture 0 and slot 2
  // becomes texture 1.
  ASSERT_EQ(run_texture_program(bytes.data(), static_cast<int>(bytes.size())), 4);
  for (int t = 0; t < 2; ++t)
    for (int i = 3; i < kTextureBytes; i += 4) ASSERT_EQ(texture_copy(t)[i], 0) << "texture " << t << " byte " << i;
}

TEST_F(ProgramTest, InitFailsWhenTheArenaRunsOut) {
  // Replaces the arena from SetUp with one that holds three texture buffers and 100 bytes more, so
  // the request for the fourth fails.
  ASSERT_EQ(arena_init(3 * kTextureBytes + 100), 1);
  EXPECT_EQ(texture_program_init(), 0);  // fails before any GL call
  EXPECT_EQ(arena_remaining(), 100);     // the three buffers it got stay taken
  EXPECT_NE(texture_copy(2), nullptr);
  EXPECT_EQ(texture_copy(3), nullptr);
  EXPECT_EQ(texture_upload_count(), 0);
}

// ---- the built-in program ---------------------------------------------------

TEST(BuiltinProgram, IsSixtySevenInstructionsAndTwoSpareBytes) {
  // The length is stored low byte first. After its own two bytes 538 remain, and 538 / 8 is 67
  // with 2 over, too few for another instruction.
  EXPECT_EQ(kTextureProgram[0] | kTextureProgram[1] << 8, 538);
  EXPECT_EQ(sizeof kTextureProgram, 540u);
  EXPECT_EQ(kTextureProgram[538], 144);
  EXPECT_EQ(kTextureProgram[539], 144);
}

TEST_F(ProgramTest, BuiltinProgramMakesEightTextures) {
  ASSERT_EQ(texture_copies_init(), 1);
  EXPECT_EQ(run_builtin_texture_program(), 67);
  ASSERT_EQ(texture_upload_count(), 8);
  ASSERT_EQ(fake.bytes.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(texture_id(i), 101u + i);
    ASSERT_NE(texture_copy(i), nullptr);
    EXPECT_EQ(std::memcmp(texture_copy(i), fake.bytes[i].data(), kTextureBytes), 0) << "copy " << i;
  }
  EXPECT_TRUE(all_zero(texture_copy(8), kTextureBytes));
  EXPECT_TRUE(all_zero(texture_copy(9), kTextureBytes));
  for (int i = 3; i < kTextureBytes; i += 4)
    ASSERT_EQ(texture_slot(kBlurScratchSlot)->rgba[i], 0) << "the blur writes only R, G, B of its scratch slot";
}

// Digests of the eight textures, taken once the operators had been checked
// against worked values and an independent implementation. A change here
// changes what every scene shows: look at the exported pictures first.
// Textures 5 and 6 moved once, by 1 in one texel (160, 114), when the
// operators' sines became the show's own (runtime/fmath.h), the same in
// every build, in place of the C library's.
TEST_F(ProgramTest, BuiltinTexturesAreUnchanged) {
  const uint64_t expected[8] = {
      0xd476b20f921d905bull, 0xbf1e412feed306edull, 0x880d121fa10d886full, 0x74f97a1c4dbfe83full,
      0x30f3509edf92e6f7ull, 0xe3a29036695708bbull, 0x87cb6e69e550ee72ull, 0xff031e4b70fdbc4aull,
  };
  ASSERT_EQ(texture_copies_init(), 1);
  ASSERT_EQ(run_builtin_texture_program(), 67);
  // EXPECT rather than ASSERT, so that one run reports the new digest of every texture that
  // changed.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(digest(texture_copy(i), kTextureBytes), expected[i]) << "texture " << i << std::hex << " digest 0x"
                                                                   << digest(texture_copy(i), kTextureBytes);
}

// ---- export -----------------------------------------------------------------

std::vector<unsigned char> read_png(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure the result is empty and width and height keep the caller's zeros, so the caller's
  // size check stops the test before it indexes the pixels.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Must be set after the header is read, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which depends on it. RGBA gives four bytes per pixel, as in the copies.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return pixels;
}

TEST_F(ProgramTest, ExportWritesEightOpaquePictures) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/invite_export_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(texture_program_export(dir), 0) << "no copies yet";
  ASSERT_EQ(texture_copies_init(), 1);
  ASSERT_EQ(run_builtin_texture_program(), 67);
  ASSERT_EQ(texture_program_export(dir), 1);
  for (int i = 0; i < 8; ++i) {
    const std::string path = std::string(dir) + "/texture" + std::to_string(i) + ".png";
    int width = 0, height = 0;
    const auto pixels = read_png(path, &width, &height);
    ASSERT_EQ(width, 256) << path;
    ASSERT_EQ(height, 256) << path;
    const unsigned char* copy = texture_copy(i);
    // R, G and B must match the copy byte for byte, while every fourth byte must be 255 whatever A
    // the copy holds.
    for (int k = 0; k < kTextureBytes; ++k)
      ASSERT_EQ(pixels[k], (k & 3) == 3 ? 255 : copy[k]) << path << " byte " << k << " (row 0 at the top)";
    // rmdir below removes only an empty directory, so each picture is deleted once it has been
    // compared.
    std::remove(path.c_str());
  }
  EXPECT_EQ(texture_program_export("/nonexistent/directory"), 0);
  rmdir(dir);
}

}  // namespace
