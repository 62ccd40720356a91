#include "runtime/quit.h"

#include <atomic>

namespace {
// Atomic so that a signal handler or another thread may set it.
std::atomic<int> quit_flag{0};
}  // namespace

void request_quit() { quit_flag.store(1, std::memory_order_relaxed); }
int quit_requested() { return quit_flag.load(std::memory_order_relaxed); }
void clear_quit_request() { quit_flag.store(0, std::memory_order_relaxed); }
