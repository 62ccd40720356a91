/* Preloaded into the sanitizer test runs: libraries are never unloaded.
 *
 * At exit the window system unloads the graphics driver's libraries; the
 * leak checker runs after that and can no longer name the code that made
 * their allocations ("<unknown module>"), so tools/lsan.supp cannot match
 * them and every run that opened a window reports leaks. With dlclose doing
 * nothing the libraries stay mapped, their frames keep their names, and the
 * suppressions (system libraries only) apply; the show's own allocations are
 * checked as before. Built with the C compiler alone, without sanitizers,
 * so that it is harmless in the other programs the tests start (sh, ffmpeg). */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
