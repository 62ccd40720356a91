// Names for the SceneHandlers, as the built-in Timeline writes them.
//
// The Timeline is stored as a flat list of 32-bit numbers; a handler stands
// in it as one of these ids and is resolved to its function when the
// Timeline is read.
#pragma once
#include <cstdint>

#include "runtime/scene.h"

enum HandlerId : int32_t {
  kClearBlack,
  kHandlerIdCount,
};

// The handler of `id`, or null for a number that names none.
SceneHandler scene_handler(int32_t id);
