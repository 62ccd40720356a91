// Full screen by a real switch to 640 x 480, on an X server of its own
// (Xvfb with a 640 x 480 mode added through RandR): on a 4:3 screen with and
// without a window manager, and on a wide one with --mode-switch, the show's
// window must cover the switched screen and the picture fill it, and the
// desktop's mode come back at the end.
// Google Test first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "data/show_texts.h"

namespace {

// Starts a program with its output thrown away; `display` (when not empty)
// becomes its DISPLAY. Its process, or -1.
pid_t start(const char* const* argv, const std::string& display) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  setpgid(0, 0);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  execvp(argv[0], const_cast<char* const*>(argv));
  _exit(127);
}

// Ends a program started above; its exit status, or -1 for a signal.
int stop(pid_t pid) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An X server of the test's own, so that its mode switches reach no other
// test's windows. Its display number is chosen here, not by the server
// (-displayfd alone): a server given its number takes that display's lock
// before anything else and exits when another holds it, where two servers
// choosing at once can take the same one.
struct OwnServer {
  pid_t pid = -1;
  std::string display;
  bool start(const char* screen) {
    for (int tries = 0, n = 100 + getpid() % 800; tries < 20; ++tries, ++n) {
      if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
      int fds[2];
      if (pipe(fds) != 0) return false;
      const std::string name = ":" + std::to_string(n), fd = std::to_string(fds[1]);
      const char* argv[] = {"Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                            "tcp", nullptr};
      pid = fork();
      if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
      }
      close(fds[1]);
      // The server writes its number and then a line break once it is
      // ready; the pipe stays open until both are read, as a server whose
      // second write fails gives up.
      std::string written;
      char c;
      while (written.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1) written += c;
      close(fds[0]);
      if (written.find('\n') != std::string::npos) {
        display = name;
        return true;
      }
      int status = 0;
      waitpid(pid, &status, 0);
      pid = -1;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return false;  // no Xvfb
    }
    return false;
  }
  ~OwnServer() { stop(pid); }
};

// X errors are the test's to judge (a window gone between two requests is
// not one): recorded instead of Xlib's default, which ends the process.
int x_errors = 0;
int count_x_error(Display*, XErrorEvent*) { return ++x_errors, 0; }

// Adds a 640 x 480 mode to the screen's first output. The server forgets a
// mode made by a client when that client disconnects, so the connection
// stays open while the show runs.
bool add_640_by_480(Display* x) {
  int major = 0, minor = 0;
  if (!XRRQueryVersion(x, &major, &minor) || major * 100 + minor < 102) return false;
  const Window root = DefaultRootWindow(x);
  XRRScreenResources* resources = XRRGetScreenResources(x, root);
  if (!resources || resources->noutput < 1) return false;
  XRRModeInfo mode{};
  char name[] = "640x480";
  mode.width = 640;
  mode.height = 480;
  mode.dotClock = 25175000;
  mode.hSyncStart = 656;
  mode.hSyncEnd = 752;
  mode.hTotal = 800;
  mode.vSyncStart = 490;
  mode.vSyncEnd = 492;
  mode.vTotal = 525;
  mode.name = name;
  mode.nameLength = sizeof name - 1;
  const int errors = x_errors;
  const RRMode id = XRRCreateMode(x, root, &mode);
  XSync(x, False);
  if (x_errors == errors) XRRAddOutputMode(x, resources->outputs[0], id);
  XRRFreeScreenResources(resources);
  XSync(x, False);
  return x_errors == errors;
}

// The size of the screen's first CRTC: the mode the display shows.
bool shown_mode(Display* x, int* width, int* height) {
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
  if (!resources || resources->ncrtc < 1) return false;
  XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[0]);
  const bool ok = crtc != nullptr;
  if (ok) *width = static_cast<int>(crtc->width), *height = static_cast<int>(crtc->height);
  if (crtc) XRRFreeCrtcInfo(crtc);
  XRRFreeScreenResources(resources);
  return ok;
}

// The show's window among the root's descendants (a window manager puts it
// inside a frame of its own), by its title.
Window find_window(Display* x, Window under) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, under, &root_return, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      if (std::strcmp(name, show_text::kCaption) == 0) found = children[i];
      XFree(name);
    }
    if (!found) found = find_window(x, children[i]);
  }
  if (children) XFree(children);
  return found;
}

struct Geometry {
  int x, y, width, height;
  bool viewable;
};

Geometry geometry(Display* x, Window window) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(x, window, &a)) return {};
  Window child;
  int rx = 0, ry = 0;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  return {rx, ry, a.width, a.height, a.map_state == IsViewable};
}

// Whether the screen shows anything but black in a rectangle (read from
// the root window: the server's framebuffer, as the display shows it).
bool lit(Display* x, int left, int top, int width, int height) {
  XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool any = false;
  for (int y = 0; y < height && !any; ++y)
    for (int i = 0; i < width && !any; ++i) any = (XGetPixel(image, i, y) & 0xffffff) != 0;
  XDestroyImage(image);
  return any;
}

TEST(FullScreenModeSwitch, TheWindowCoversTheSwitchedScreenAndThePictureFillsIt) {
  // The window's windowed place, which the screen's top and left bands lie
  // outside of once the display is 640 x 480: centred on 1024 x 768
  // (+192+144), and twice the picture's size on 1920 x 1080 (+320+60).
  struct Case {
    const char* what;
    const char* screen;
    int width, height;
    bool window_manager;
    const char* option;  // beside --fullscreen --no-sound; may be null
  };
  const Case cases[] = {
      {"4:3, no window manager", "1024x768x24", 1024, 768, false, nullptr},
      {"4:3, openbox", "1024x768x24", 1024, 768, true, nullptr},
      {"16:9 with --mode-switch, no window manager", "1920x1080x24", 1920, 1080, false, "--mode-switch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OwnServer server;
    if (!server.start(c.screen)) GTEST_SKIP() << "no X server of its own (Xvfb) could be started";
    XSetErrorHandler(count_x_error);
    Display* x = nullptr;
    for (int i = 0; i < 50 && !x; ++i) {
      x = XOpenDisplay(server.display.c_str());
      if (!x) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(x, nullptr) << server.display;
    if (!add_640_by_480(x)) {
      XCloseDisplay(x);
      GTEST_SKIP() << "this X server cannot be given a 640 x 480 mode";
    }
    pid_t wm = -1;
    if (c.window_manager) {
      const char* argv[] = {"openbox", nullptr};
      wm = start(argv, server.display);
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      int status = 0;
      if (waitpid(wm, &status, WNOHANG) == wm) {
        XCloseDisplay(x);
        GTEST_SKIP() << "openbox is not installed";
      }
    }
    const char* argv[] = {INVITE_BINARY, "--fullscreen", "--no-sound", c.option, nullptr};
    const pid_t show = start(argv, server.display);
    // Until the display has switched, the window covers it and the
    // picture reaches into the screen's top and left bands, which a window
    // left at its windowed place leaves black.
    Geometry g{};
    int mode_w = 0, mode_h = 0;
    bool covered = false, filled = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(covered && filled) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (!shown_mode(x, &mode_w, &mode_h) || mode_w != 640) continue;
      const Window window = find_window(x, DefaultRootWindow(x));
      if (!window) continue;
      g = geometry(x, window);
      covered = g.viewable && g.x == 0 && g.y == 0 && g.width == 640 && g.height == 480;
      filled = covered && lit(x, 0, 0, 640, 144) && lit(x, 0, 0, 192, 480);
    }
    EXPECT_EQ(mode_w, 640);
    EXPECT_EQ(mode_h, 480);
    EXPECT_TRUE(covered) << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
    EXPECT_TRUE(filled) << "the screen's top or left band stays black";
    stop(show);
    // The desktop's own mode is back once the show has ended.
    EXPECT_TRUE(shown_mode(x, &mode_w, &mode_h));
    EXPECT_EQ(mode_w, c.width);
    EXPECT_EQ(mode_h, c.height);
    stop(wm);
    XCloseDisplay(x);
  }
}

}  // namespace
