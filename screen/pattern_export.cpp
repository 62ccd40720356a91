/*
 * Writes the ten pattern images as PNG files by running pattern_series with a sink that saves each
 * image as it arrives, so two scratch buffers serve the whole set.
 */
#include "screen/pattern_export.h"

#include "platform/png_write.h"
#include "screen/patterns.h"

#include <cstdio>
#include <cstdlib>

namespace {

// File name of each pattern image, in PatternImage order.
const char* const kPatternFiles[kPatternImages] = {
    "wave_grey.png",    "wave_colour.png",                                                 //
    "line_grey0.png",   "line_grey1.png",   "line_grey2.png",   "line_grey3.png",          //
    "line_colour0.png", "line_colour1.png", "line_colour2.png", "line_colour3.png",        //
};

struct ExportRun {
  const char* dir;
  bool ok;
};

void write_pattern(void* context, PatternImage which, const uint8_t* rgba) {
  auto* run = static_cast<ExportRun*>(context);
  // The sink cannot stop the series, so after a failure the later images are still computed but
  // not written.
  if (!run->ok) return;
  char path[4096];
  // snprintf returns the length needed, so 4096 or more means a path cut short.
  if (std::snprintf(path, sizeof path, "%s/%s", run->dir, kPatternFiles[which]) >= static_cast<int>(sizeof path) ||
      !png_write_rgba(path, rgba, kPatternSide, kPatternSide, kPatternSide * 4, false, 6))
    run->ok = false;
}

}  // namespace

int pattern_textures_export(const char* dir) {
  if (!dir) return 0;
  auto* first = static_cast<uint8_t*>(std::malloc(kPatternBytes));
  auto* second = static_cast<uint8_t*>(std::malloc(kPatternBytes));
  ExportRun run = {dir, first && second};
  if (run.ok) pattern_series(first, second, write_pattern, &run);
  std::free(first);
  std::free(second);
  return run.ok;
}
