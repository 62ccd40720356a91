#include "show/timeline.h"

#include "runtime/arena.h"
#include "show/handler_table.h"
#include "show/timeline_table.h"

namespace {

// Copies `count` handler ids from the stream into arena slots, each
// resolved by `resolve`. Null when the arena is exhausted or an id resolves
// to nothing.
SceneHandler* resolve_handlers(const int32_t* ids, int count, SceneHandler (*resolve)(int32_t) = scene_handler) {
  auto* slots = static_cast<SceneHandler*>(
      arena_alloc_aligned(count * static_cast<int>(sizeof(SceneHandler)), alignof(SceneHandler)));
  if (!slots) return nullptr;
  for (int i = 0; i < count; ++i) {
    slots[i] = resolve(ids[i]);
    if (!slots[i]) return nullptr;
  }
  return slots;
}

// Whether every handler of the list has a step for frames not drawn.
bool all_unseen(const int32_t* ids, int count) {
  for (int i = 0; i < count; ++i)
    if (!scene_handler_unseen(ids[i])) return false;
  return true;
}

}  // namespace

Timeline* parse_timeline_stream(const int32_t* stream, int length) {
  // First pass: count the entries up to and including the closing one, and
  // make sure every count stays inside the stream.
  int entries = 0;
  int at = 0;
  for (;;) {
    if (at + 2 > length) return nullptr;
    int handlers = stream[at + 1];
    entries += 1;
    if (handlers == 0) break;
    if (handlers < 0 || handlers > length - at - 3) return nullptr;
    at += 2 + handlers;
    int extras = stream[at];
    if (extras < 0 || extras > length - at - 1) return nullptr;
    at += 1 + extras;
  }

  auto* timeline = static_cast<Timeline*>(arena_alloc_aligned(sizeof(Timeline), alignof(Timeline)));
  auto* scenes = static_cast<Scene*>(arena_alloc_aligned(entries * static_cast<int>(sizeof(Scene)), alignof(Scene)));
  if (!timeline || !scenes) return nullptr;
  timeline->count = entries;
  timeline->scenes = scenes;

  at = 0;
  for (int e = 0; e < entries; ++e) {
    Scene& scene = scenes[e];
    scene.start = stream[at];
    scene.handler_count = stream[at + 1];
    if (scene.handler_count == 0) break;  // the closing entry: both lists empty
    scene.handlers = resolve_handlers(stream + at + 2, scene.handler_count);
    if (!scene.handlers) return nullptr;
    scene.unseen = nullptr;
    if (all_unseen(stream + at + 2, scene.handler_count)) {
      scene.unseen = resolve_handlers(stream + at + 2, scene.handler_count, scene_handler_unseen);
      if (!scene.unseen) return nullptr;
    }
    at += 2 + scene.handler_count;
    scene.extra_count = stream[at];
    at += 1;
    if (scene.extra_count != 0) {
      scene.extras = resolve_handlers(stream + at, scene.extra_count);
      if (!scene.extras) return nullptr;
      at += scene.extra_count;
    }
  }
  return timeline;
}

Timeline* parse_timeline() {
  return parse_timeline_stream(kTimelineStream, static_cast<int>(sizeof(kTimelineStream) / sizeof(kTimelineStream[0])));
}

int timeline_advance(const Timeline* timeline, int cursor, int position) {
  if (cursor + 1 < timeline->count && position >= timeline->scenes[cursor + 1].start) return cursor + 1;
  return cursor;
}

