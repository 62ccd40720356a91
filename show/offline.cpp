#include "show/offline.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/show_texts.h"
#include "platform/directory.h"
#include "runtime/arena.h"
#include "runtime/window.h"
#include "screen/pattern_export.h"
#include "textures/texture_program.h"

namespace {

bool ensure_directory(const char* dir) {
  struct stat st;
  if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return true;
  if (directory_make(dir)) return true;
  std::fprintf(stderr, "invite: cannot make the directory %s: %s\n", dir, std::strerror(errno));
  return false;
}

// Writes both sets; on failure one line with the cause (a full disk, a
// directory that cannot be written). The pictures written before it are
// whole (a broken one is removed) and stay.
bool export_pictures(const char* dir) {
  errno = 0;
  if (texture_program_export(dir) && pattern_textures_export(dir)) return true;
  const int cause = errno;
  std::fprintf(stderr, "invite: cannot write the textures into %s%s%s\n", dir, cause ? ": " : "",
               cause ? std::strerror(cause) : "");
  return false;
}

}  // namespace

int run_export_textures(const char* dir) {
  if (!ensure_directory(dir)) return 1;
  if (!arena_init(kArenaSize)) {
    std::fputs("invite: out of memory\n", stderr);
    return 1;
  }
  register_window_class(true);
  int status = 1;
  if (create_gl_window(show_text::kCaption, 640, 480, 32, true)) {
    if (!texture_program_init())
      std::fputs("invite: the texture program found no memory\n", stderr);
    else if (!export_pictures(dir))
      ;  // said in its one line
    else
      status = 0;
    destroy_gl_window();
  }
  arena_release();
  unregister_window_class();
  return status;
}
