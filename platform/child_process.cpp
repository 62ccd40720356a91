#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

const char* const kChildSecondInput = "pipe:3";

namespace {

constexpr int kSecondInputFd = 3;

// The pipes to the child: a video encoder reads a 1.2 MB frame at a time,
// and with the default 64 KB it waits on the pipe about half of its time.
constexpr int kPipeBytes = 1 << 20;

// Hands over what the child takes of the second input now; false when it
// stopped reading it.
bool drain_second(ChildProcess* child) {
  std::string& pending = child->second_pending;
  size_t sent = 0;
  while (sent < pending.size()) {
    ssize_t n = write(child->second_input, pending.data() + sent, pending.size() - sent);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  pending.erase(0, sent);
  if (pending.empty() && child->second_ending) {
    close(child->second_input);
    child->second_input = -1;
  }
  return true;
}

bool has_complained(const ChildProcess* child) {
  struct stat st;
  return child->errors && fstat(fileno(child->errors), &st) == 0 && st.st_size > 0;
}

// Writes all of `bytes` to the non-blocking `fd`, feeding the second input
// whenever it can take more meanwhile.
bool write_all(ChildProcess* child, int fd, const void* data, size_t bytes) {
  auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const bool feed = fd != child->second_input && child->second_input >= 0 && !child->second_pending.empty();
    pollfd fds[2] = {{fd, POLLOUT, 0}, {child->second_input, POLLOUT, 0}};
    const int ready = poll(fds, feed ? 2 : 1, 500);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A child that has complained and takes nothing more is giving up; it
    // may wait for its other input to end before it exits (ffmpeg after a
    // failed write does), so this is a failure to write, not a wait.
    if (ready == 0 && has_complained(child)) return false;
    if (feed && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) && !drain_second(child)) return false;
    if (!(fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) continue;
    ssize_t n = write(fd, p, bytes);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

// A pipe whose write end (this process's side) is not inherited by other
// children: only the child it feeds may hold its read end, so that closing
// the write end is an end of file the child sees.
// Its write end does not block: waits go through poll, so that two inputs
// can be fed at once.
bool make_pipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  // Where the system allows less, the pipe keeps the size it has.
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  return true;
}

}  // namespace

bool child_start(ChildProcess* child, const char* const* argv, char* error, size_t error_size, bool second_input) {
  // A child that stops reading must show up as a failed write, not end this
  // process with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2], second[2] = {-1, -1};
  if (!make_pipe(fds) || (second_input && !make_pipe(second))) {
    std::snprintf(error, error_size, "cannot make a pipe: %s", std::strerror(errno));
    if (second[0] >= 0) close(second[0]), close(second[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Its complaints are kept, so that the caller can say in one line why it
  // failed (made standard error before descriptor 3 is taken).
  child->errors = std::tmpfile();
  if (child->errors) posix_spawn_file_actions_adddup2(&actions, fileno(child->errors), STDERR_FILENO);
  if (second_input) {
    posix_spawn_file_actions_adddup2(&actions, second[0], kSecondInputFd);
    if (second[0] != kSecondInputFd) posix_spawn_file_actions_addclose(&actions, second[0]);
  }
  // Its own process group: the terminal's Ctrl-C is the caller's to handle.
  // SIGPIPE and the termination signals at their defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int status = posix_spawnp(&pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (second_input) close(second[0]);
  if (status != 0) {
    close(fds[1]);
    if (second_input) close(second[1]);
    child_release(child);
    if (status == ENOENT)
      std::snprintf(error, error_size, "%s is not installed (apt-get install %s)", argv[0], argv[0]);
    else
      std::snprintf(error, error_size, "cannot start %s: %s", argv[0], std::strerror(status));
    return false;
  }
  child->pid = pid;
  child->input = fds[1];
  child->second_input = second_input ? second[1] : -1;
  return true;
}

bool child_write(ChildProcess* child, const void* data, size_t bytes) {
  return write_all(child, child->input, data, bytes);
}

bool child_queue_second(ChildProcess* child, const void* data, size_t bytes) {
  if (child->second_input < 0) return false;
  child->second_pending.append(static_cast<const char*>(data), bytes);
  return drain_second(child);
}

void child_end_second(ChildProcess* child) {
  if (child->second_input < 0) return;
  child->second_ending = true;
  drain_second(child);
}

void child_close_input(ChildProcess* child) {
  if (child->input >= 0) close(child->input);
  child->input = -1;
}

void child_kill(ChildProcess* child) {
  if (child->pid > 0) kill(child->pid, SIGKILL);
}

int child_finish(ChildProcess* child) {
  if (child->input >= 0) close(child->input);
  child->input = -1;
  if (child->second_input >= 0) {
    // The rest of the second input, now that the first has ended.
    std::string rest;
    rest.swap(child->second_pending);
    write_all(child, child->second_input, rest.data(), rest.size());
    close(child->second_input);
  }
  child->second_input = -1;
  child->second_ending = false;
  if (child->pid < 0) return child->exit_status;
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child->pid, &status, 0)) < 0 && errno == EINTR) {
  }
  child->pid = -1;
  if (waited < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool child_running(ChildProcess* child) {
  if (child->pid < 0) return false;
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (waited == 0) return true;
  child->exit_status = waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  child->pid = -1;
  return false;
}
