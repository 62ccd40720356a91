// The GL functions the program defines (platform/gl_library.cpp) look the
// driver's up on the first call: one made before any window has made a GL
// context stops the program, naming the call, instead of calling through a
// null pointer.
#include <gtest/gtest.h>

#include <GL/gl.h>

namespace {

TEST(GlLibraryDeathTest, ACallBeforeAnyContextStopsNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where nothing is looked up yet
  EXPECT_DEATH(glFinish(), "glFinish called before there is a GL context");
}

}  // namespace
