#include "runtime/handler_table.h"

#include "runtime/timeline.h"

namespace {

// One row per handler, in id order.
const SceneHandler handler_table[kHandlerIdCount] = {
    clear_black,  // kClearBlack
};

}  // namespace

SceneHandler scene_handler(int32_t id) { return id >= 0 && id < kHandlerIdCount ? handler_table[id] : nullptr; }
