// The block mesh builder's GL output: compiled into a display list, drawn
// with back faces culled and read back.
#include "scenes/block_mesh.h"

#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t E = 255;
// key 198 red, key 60 left to its own grey
constexpr uint8_t kRed[] = {1,
                            198, 150, 0, 0};

class BlockMeshGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_gl_open());
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  void TearDown() override {
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, 640, 480);
  }

  static GLuint compile(const uint8_t* grid, int cols, int rows, float depth = 1) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    build_block_mesh(grid, kRed, cols, rows, 0, depth, 1);
    glEndList();
    return list;
  }
};

// Pixel (x, y) of the 64 x 64 view covers 4/64 units; cell centres at +-0.5.
constexpr int kLeft = 24, kRight = 40, kLow = 24, kHigh = 40;

TEST_F(BlockMeshGl, ColoursByPaletteSeenFromBothSides) {
  const uint8_t grid[2] = {198, 60};  // left red, right grey 60
  const GLuint list = compile(grid, 2, 1);
  for (const float turn : {0.0f, 180.0f}) {  // front on, then from behind: still no face culled away
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(turn, 1, 0, 0);
    glCallList(list);
    const Rgba left = test_pixel(kLeft, 32), right = test_pixel(kRight, 32);
    EXPECT_EQ(left.r, 150) << turn;
    EXPECT_EQ(left.g, 0) << turn;
    EXPECT_EQ(right.r, 60) << turn;
    EXPECT_EQ(right.g, 60) << turn;
    EXPECT_EQ(test_pixel(4, 32).r, 0) << turn;  // outside the object
  }
  glDeleteLists(list, 1);
}

TEST_F(BlockMeshGl, RowZeroIsDrawnLowestUntilTurnedOver) {
  const uint8_t grid[2] = {198, 60};  // row 0 red, row 1 grey
  const GLuint list = compile(grid, 1, 2);
  glCallList(list);
  EXPECT_EQ(test_pixel(32, kLow).r, 150);
  EXPECT_EQ(test_pixel(32, kHigh).r, 60);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glRotatef(180, 1, 0, 0);  // how the town stands its models up
  glCallList(list);
  EXPECT_EQ(test_pixel(32, kHigh).r, 150);
  EXPECT_EQ(test_pixel(32, kLow).r, 60);
  glDeleteLists(list, 1);
}

// The sides show when the object is seen edge on, and only the open ones
// exist: seen from +x a 2 x 1 pair shows its right box's side only.
TEST_F(BlockMeshGl, SideFacesSeenEdgeOn) {
  const uint8_t grid[2] = {198, 60};
  const GLuint list = compile(grid, 2, 1, 2);
  glRotatef(-90, 0, 1, 0);  // look from +x
  glCallList(list);
  const Rgba side = test_pixel(32, 32);
  EXPECT_EQ(side.r, 60);
  EXPECT_EQ(side.g, 60);
  glDeleteLists(list, 1);
}

// The GL output has exactly the faces of the walk: counted in feedback mode
// with nothing culled.
TEST_F(BlockMeshGl, EmitsTheWalksFaces) {
  const uint8_t grid[6] = {1, 1, 1, E, 1, E};
  int faces = 0;
  block_mesh_walk(grid, kRed, 3, 2, 0, 1, 1, [](const BlockBox& b, void* n) { *static_cast<int*>(n) += b.face_count; },
                  &faces);
  ASSERT_EQ(faces, 4 * 2 + 3 + 1 + 3 + 3);
  glDisable(GL_CULL_FACE);
  glRotatef(30, 1, 1, 0);  // no face edge on
  std::vector<GLfloat> buffer(64 * 1024);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  build_block_mesh(grid, kRed, 3, 2, 0, 1, 1);
  const GLint used = glRenderMode(GL_RENDER);
  ASSERT_GT(used, 0);
  int polygons = 0, corners = 0;
  for (GLint i = 0; i < used;) {
    ASSERT_EQ(buffer[i], static_cast<GLfloat>(GL_POLYGON_TOKEN));
    const int n = static_cast<int>(buffer[i + 1]);
    ++polygons;
    corners += n;
    i += 2 + 3 * n;
  }
  // Whether the GL hands quads back whole or as two triangles each, the
  // area they cover is the faces': 4 corners or 2 x 3 corners per face.
  EXPECT_TRUE(polygons == faces || polygons == 2 * faces) << polygons;
  EXPECT_EQ(corners, polygons == faces ? 4 * faces : 6 * faces);
}

TEST_F(BlockMeshGl, AnEmptyGridLeavesEvenTheColourAlone) {
  const uint8_t grid[4] = {E, E, E, E};
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  const GLuint list = compile(grid, 2, 2);
  glColor4f(0.25f, 0.5f, 0.75f, 1);
  glCallList(list);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.25f);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
  EXPECT_EQ(test_pixel(32, 32).r, 0);
  glDeleteLists(list, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
