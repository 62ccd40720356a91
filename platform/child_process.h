// A child program fed through a pipe on its standard input.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct ChildPipes;  // what a system keeps of the pipes besides (Windows: overlapped writes)

struct ChildProcess {
  int pid = -1;
  int input = -1;            // write end of the child's standard input
  int second_input = -1;     // write end of its second input, when asked for
  FILE* errors = nullptr;    // what it writes to its standard error
  std::string second_pending;  // queued for the second input, not yet taken
  bool second_ending = false;  // closed as soon as what is queued is taken
  ChildPipes* pipes = nullptr;
  int exit_status = -1;        // once child_running has seen it end
};

// The name under which a child started with `second_input` reads its second
// input, for its command line. POSIX: "pipe:3" (ffmpeg's name for a file
// descriptor), the descriptor the child finds it on. Windows: a stand-in
// that child_start replaces with the name of the child's own named pipe
// (\\.\pipe\invite-<pid>-<n>), which the child opens like a file.
extern const char* const kChildSecondInput;

// Starts the program argv[0], found on PATH, with arguments argv (null-
// terminated, passed as they are: no shell is involved). Its standard output
// is the caller's; its standard error is kept for child_error_line (the
// caller's when no temporary file can be made). With `second_input` it gets
// a second pipe besides its standard input (kChildSecondInput).
//
// The child runs apart from the caller's terminal signals: in a process
// group of its own, so that Ctrl-C in the terminal reaches only the caller,
// which then ends the child by closing its inputs; and with SIGPIPE at its
// default, whatever the caller does with it. False with a reason in `error`
// when it cannot be started (for example when it is not installed).
bool child_start(ChildProcess* child, const char* const* argv, char* error, size_t error_size,
                 bool second_input = false);

// Writes all `bytes` to its standard input; false once the child has stopped
// reading. While it waits for the child to take them, it goes on handing
// over what is queued for the second input, so that a child reading its two
// inputs in its own order (ffmpeg interleaving a picture and its sound) is
// never stuck waiting on the one while this process waits on the other.
// A child that has written to its standard error and takes nothing for half
// a second counts as having stopped reading.
bool child_write(ChildProcess* child, const void* data, size_t bytes);
// Queues `bytes` for the second input and hands over what the child takes
// at once, without waiting; the rest goes with the next child_write or at
// child_finish. False once the child has stopped reading it.
bool child_queue_second(ChildProcess* child, const void* data, size_t bytes);

// No more for the second input: it is closed (an end of file for the child)
// as soon as what is queued has been taken, during the next child_write
// calls or at once. A child that waits for one input to end before it
// takes the rest of the other (ffmpeg at the end of a stream) goes on.
void child_end_second(ChildProcess* child);

// Closes its standard input now (an end of file for the child), without
// waiting for it.
void child_close_input(ChildProcess* child);

// Ends the child at once, without letting it finish anything (what it
// leaves is the caller's to remove); child_finish then reaps it.
void child_kill(ChildProcess* child);

// Closes its standard input, hands over the rest queued for the second
// input and closes that too, then waits for the child: its exit status, or
// -1 when it was killed or could not be waited for.
int child_finish(ChildProcess* child);

// Whether the child is still running, without waiting; once it has ended,
// child_finish returns its status at once.
bool child_running(ChildProcess* child);

// The last line the child wrote to its standard error, without its newline;
// false when it wrote none. For after child_finish.
bool child_error_line(ChildProcess* child, char* line, size_t line_size);

// Lets go of what child_start kept (after child_finish).
void child_release(ChildProcess* child);
