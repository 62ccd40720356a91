#include "platform/signals.h"

#include <signal.h>

#include <atomic>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void (*request_handler)() = nullptr;
std::atomic<bool> at_once{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler touches only lock-free atomics");

// Only async-signal-safe steps: atomics, sigaction, raise.
void on_signal(int sig) {
  if (at_once.load() || !request_handler) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);  // delivered when this handler returns
    return;
  }
  request_handler();
}

void install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted waits (a child being waited for, a terminal read) resume:
  // the run looks at its quit request at its own checks.
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) {
    // A signal ignored when the show was started (nohup) stays ignored.
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN && handler != SIG_DFL) continue;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

void signals_install(void (*on_request)()) {
  request_handler = on_request;
  install(on_signal);
}

void signals_end_at_once(bool on) { at_once.store(on); }

void signals_restore() {
  at_once.store(false);
  install(SIG_DFL);
}
