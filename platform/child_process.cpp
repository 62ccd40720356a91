#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

// The pipe to the child: a video encoder reads a 1.2 MB frame at a time,
// and with the default 64 KB it waits on the pipe about half of its time.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

bool child_start(ChildProcess* child, const char* const* argv, char* error, size_t error_size) {
  // A child that stops reading must show up as a failed write, not end this
  // process with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (pipe(fds) != 0) {
    std::snprintf(error, error_size, "cannot make a pipe: %s", std::strerror(errno));
    return false;
  }
  // Where the system allows less, the pipe keeps the size it has.
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  // Its complaints are kept, so that the caller can say in one line why it failed.
  child->errors = std::tmpfile();
  if (child->errors) posix_spawn_file_actions_adddup2(&actions, fileno(child->errors), STDERR_FILENO);
  pid_t pid;
  int status = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (status != 0) {
    close(fds[1]);
    child_release(child);
    if (status == ENOENT)
      std::snprintf(error, error_size, "%s is not installed (apt-get install %s)", argv[0], argv[0]);
    else
      std::snprintf(error, error_size, "cannot start %s: %s", argv[0], std::strerror(status));
    return false;
  }
  child->pid = pid;
  child->input = fds[1];
  return true;
}

bool child_write(ChildProcess* child, const void* data, size_t bytes) {
  auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = write(child->input, p, bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

int child_finish(ChildProcess* child) {
  if (child->input >= 0) close(child->input);
  child->input = -1;
  if (child->pid < 0) return -1;
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child->pid, &status, 0)) < 0 && errno == EINTR) {
  }
  child->pid = -1;
  if (waited < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
