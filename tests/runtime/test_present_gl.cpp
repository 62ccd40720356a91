// The 640 x 480 frame presented in windows of other sizes, read back from
// the window: bars black, the picture centred at 4:3 with its corners where
// they belong, re-scaled after a resize; full screen on a display without a
// 640 x 480 mode; the question box's failure line.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gl_proc.h"
#include "platform/video.h"
#include "runtime/display_rules.h"
#include "runtime/present.h"
#include "runtime/window.h"
#include "support/portable.h"
#include "show/run.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kBlack{0, 0, 0}, kGrey{128, 128, 128}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kWhite{255, 255, 255};
constexpr int kCorner = 16;  // side of each corner's marker in frame pixels

// The frame: grey, with a marker in each corner (GL's y up): red bottom left,
// green bottom right, blue top left, white top right.
void draw_test_frame() {
  select_frame();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  struct Marker {
    int x, y;
    Rgb colour;
  };
  const Marker markers[] = {{0, 0, kRed}, {640 - kCorner, 0, kGreen}, {0, 480 - kCorner, kBlue},
                            {640 - kCorner, 480 - kCorner, kWhite}};
  for (const Marker& m : markers) {
    glScissor(m.x, m.y, kCorner, kCorner);
    glClearColor(m.colour.r / 255.0f, m.colour.g / 255.0f, m.colour.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  // Left set on purpose: presenting must not depend on the passes' state.
  glClearColor(1, 0, 1, 1);
}

// The window's back buffer as presented, before the swap.
struct WindowPixels {
  int width, height;
  std::vector<uint8_t> rgba;
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

WindowPixels present_and_read() {
  WindowPixels w{};
  EXPECT_TRUE(video_drawable_size(&w.width, &w.height));
  frame_present(w.width, w.height);
  auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(gl_proc_address("glBindFramebuffer"));
  bind(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  w.rgba.resize(static_cast<size_t>(w.width) * w.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, w.rgba.data());
  select_frame();
  return w;
}

// As the user's resize reaches the show: the size message, then (the
// frame being shown) a swap, after which the window's buffers have the new
// size.
// SDL's offscreen driver keeps a window's surface at its first size, so the
// window tests need a display (Xvfb).
bool windows_resize() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "offscreen") != 0;
}

void resize_window(int width, int height) {
  video_move(0, 0, width, height);
  pump_messages();
  swap_buffers();
}

// Every pixel outside the picture is black; the picture's corners carry
// their markers right at its edges, and its middle is the frame's grey.
void expect_picture_with_bars(const WindowPixels& w) {
  const PictureRect r = picture_rect(w.width, w.height);
  const char* size = nullptr;
  std::string label = std::to_string(w.width) + "x" + std::to_string(w.height);
  size = label.c_str();
  int non_black_bar_pixels = 0;
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) {
      const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      if (!inside && !(w.at(x, y) == kBlack)) ++non_black_bar_pixels;
    }
  EXPECT_EQ(non_black_bar_pixels, 0) << size;
  const int x0 = r.x, x1 = r.x + r.width - 1, y0 = r.y, y1 = r.y + r.height - 1;
  EXPECT_EQ(w.at(x0, y0), kRed) << size;
  EXPECT_EQ(w.at(x1, y0), kGreen) << size;
  EXPECT_EQ(w.at(x0, y1), kBlue) << size;
  EXPECT_EQ(w.at(x1, y1), kWhite) << size;
  EXPECT_EQ(w.at(r.x + r.width / 2, r.y + r.height / 2), kGrey) << size;
  // The markers scale with the picture: kCorner frame pixels wide.
  const int marker = kCorner * r.width / 640;
  EXPECT_EQ(w.at(x0 + marker - 2, y0), kRed) << size;
  EXPECT_EQ(w.at(x0 + marker + 1, y0), kGrey) << size;
  EXPECT_EQ(w.at(x1, y1 - marker + 2), kWhite) << size;
  EXPECT_EQ(w.at(x1, y1 - marker - 1), kGrey) << size;
}

struct Present : ::testing::Test {
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    register_window_class(true);
    sort_key_table();
    set_error_boxes_enabled(false);
  }
  void SetUp() override {
    set_offscreen_frame_allowed(true);
    ASSERT_EQ(create_gl_window("invite", 640, 480, 32, true), 1);
    ASSERT_TRUE(frame_is_offscreen()) << "the driver offers no framebuffer objects";
  }
  void TearDown() override { destroy_gl_window(); }
};

TEST_F(Present, WindowsOfOtherSizesShowTheWholeFrameAtFourByThreeWithBlackBars) {
  if (!windows_resize()) GTEST_SKIP() << "needs a display whose windows resize";
  struct Size {
    int w, h;
  };
  // Wide and tall, whole multiples and fractions, larger and smaller.
  const Size sizes[] = {{640, 480}, {1000, 600}, {640, 960}, {1280, 960}, {1440, 1080}, {1920, 1080}, {500, 300}};
  for (const Size& s : sizes) {
    resize_window(s.w, s.h);
    draw_test_frame();
    WindowPixels w = present_and_read();
    ASSERT_EQ(w.width, s.w);
    ASSERT_EQ(w.height, s.h);
    expect_picture_with_bars(w);
  }
}

TEST_F(Present, ResizingReScalesAndKeepsTheFrameItsOwnSize) {
  if (!windows_resize()) GTEST_SKIP() << "needs a display whose windows resize";
  resize_window(1280, 960);
  draw_test_frame();
  WindowPixels before = present_and_read();
  EXPECT_EQ(before.at(0, 0), kRed);  // 2x fills the window: no bars
  // The user drags the window wider: the next present has bars left and
  // right, and the frame's viewport is still the picture's.
  resize_window(1600, 900);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  draw_test_frame();
  WindowPixels after = present_and_read();
  ASSERT_EQ(after.width, 1600);
  EXPECT_EQ(after.at(0, 0), kBlack);
  expect_picture_with_bars(after);
  // The frame itself is still 640 x 480 as drawn.
  frame_select_read();
  uint8_t px[4];
  glReadPixels(639, 479, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ((Rgb{px[0], px[1], px[2]}), kWhite);
}

TEST_F(Present, WholeMultiplesAreSharpBlocks) {
  if (!windows_resize()) GTEST_SKIP() << "needs a display whose windows resize";
  // At 2x every frame pixel is a 2 x 2 block of the same colour: a one-pixel
  // checker stays a crisp checker, no blended edge.
  resize_window(1280, 960);
  select_frame();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(1, 1, 1, 1);
  for (int x = 0; x < 640; x += 2) {
    glScissor(x, 0, 1, 480);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  WindowPixels w = present_and_read();
  int wrong = 0;
  for (int x = 0; x < 1280; ++x) {
    const Rgb expected = (x / 2) % 2 == 0 ? kWhite : kBlack;
    if (!(w.at(x, 480) == expected)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// Full screen on X is the window manager's work where there is one (every
// desktop); a bare X server (Xvfb) has none. Starts a small one (openbox)
// for a test: its process, 0 when one is running already, -1 when openbox
// is not installed.
pid_t start_window_manager() {
  std::fflush(nullptr);
  pid_t wm = fork();
  if (wm == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  SDL_Delay(700);
  int status = 0;
  if (waitpid(wm, &status, WNOHANG) == wm) return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -1 : 0;
  return wm;
}

void stop_window_manager(pid_t wm) {
  if (wm <= 0) return;
  kill(wm, SIGTERM);
  waitpid(wm, nullptr, 0);
}

bool display_offers_640_by_480() {
  DisplayMode modes[256];
  bool offered = false;
  for (int i = 0, n = video_display_modes(modes, 256); i < n; ++i)
    offered |= modes[i].width == 640 && modes[i].height == 480;
  return offered;
}

// Yes on a display without a 640 x 480 mode: the window covers the whole
// display, the picture is scaled into it with bars, and no notice about a
// mode change is written, as no mode changes.
void expect_full_screen_covers_the_display() {
  int bx, by, bw, bh;
  ASSERT_TRUE(video_display_bounds(&bx, &by, &bw, &bh));
  testing::internal::CaptureStderr();
  set_fullscreen(1);
  for (int i = 0; i < 20; ++i) pump_messages(), SDL_Delay(10);
  swap_buffers();  // the show presents a frame after the size messages
  draw_test_frame();
  WindowPixels w = present_and_read();
  set_fullscreen(0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "");
  EXPECT_EQ(w.width, bw);
  EXPECT_EQ(w.height, bh);
  expect_picture_with_bars(w);
}

TEST_F(Present, FullScreenWithoutA640By480ModeCoversTheDisplayQuietly) {
  if (!windows_resize() || display_offers_640_by_480()) GTEST_SKIP() << "needs a display without a 640 x 480 mode";
  expect_full_screen_covers_the_display();
}

TEST_F(Present, FullScreenUnderAWindowManagerCoversTheDisplayQuietly) {
  if (!windows_resize() || display_offers_640_by_480()) GTEST_SKIP() << "needs a display without a 640 x 480 mode";
  if (!test_can_fork()) GTEST_SKIP() << "starts openbox with fork()";
  const pid_t wm = start_window_manager();
  if (wm < 0) GTEST_SKIP() << "openbox is not installed";
  expect_full_screen_covers_the_display();
  stop_window_manager(wm);
}

TEST_F(Present, TheQuestionBoxThatCannotBeShownSaysWhyInOneLine) {
  if (test_on_windows()) GTEST_SKIP() << "Windows always has a way to show the box";
  // No X server to show a box on: SDL's boxes all fail.
  const char* display = std::getenv("DISPLAY");
  const std::string kept = display ? display : "";
  setenv("DISPLAY", ":65000", 1);
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string kept_wayland = wayland ? wayland : "";
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  const int answer = ask_yes_no("Do you want a fullscreen headache?", "invite");
  const std::string errors = testing::internal::GetCapturedStderr();
  if (display) setenv("DISPLAY", kept.c_str(), 1); else unsetenv("DISPLAY");
  if (wayland) setenv("WAYLAND_DISPLAY", kept_wayland.c_str(), 1);
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(errors.rfind("invite: cannot show the question (", 0), 0u) << errors;
  EXPECT_NE(errors.find("); playing in a window\n"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_GT(errors.find(')') - errors.find('('), 2u) << "SDL's reason is empty: " << errors;
}

}  // namespace
