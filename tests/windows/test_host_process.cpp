// The Windows console's stop requests reach the run as a quit request, the
// way SIGINT and SIGTERM do through SDL on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "platform/host_process.h"

namespace {

std::atomic<int> stops{0};
void count_stop() { stops.fetch_add(1); }

bool wait_for_stops(int n) {
  for (int i = 0; i < 200 && stops.load() < n; ++i) Sleep(10);
  return stops.load() >= n;
}

TEST(HostProcess, CtrlCInTheConsoleAsksTheRunToStop) {
  // A console of the test's own (under wine the test has none), with this
  // process in its group 0.
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  host_process_start(count_stop);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_TRUE(wait_for_stops(1)) << "Ctrl-C did not reach the handler";
  // The process goes on: Ctrl-C is handled, not the end of it.
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  EXPECT_TRUE(wait_for_stops(2)) << "a second Ctrl-C did not reach the handler";
  FreeConsole();
}

}  // namespace
