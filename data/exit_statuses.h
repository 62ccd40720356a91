// What the exit statuses and the signals mean, in the one wording the
// manual page and the README share: the manual's EXIT STATUS and SIGNALS
// sections are made from this table at build time (tools/ship_build), and a
// test checks that the README says the same.
#pragma once

struct ExitStatusText {
  int status;
  const char* meaning;  // plain text: no markup
};

inline constexpr ExitStatusText kExitStatusTexts[] = {
    {0,
     "The show ran (to its end, to the module's end, or until Escape, a closed window or a signal ended it), or "
     "the job asked for (a capture, a soundtrack, an export) finished."},
    {1,
     "The show could not start (no display, no sound device, a failing start-up step), a job failed, was stopped "
     "by a signal or would pass its bound, or a module file could not be read or loaded; one line on the standard "
     "error stream names the cause. A job that fails removes what it half wrote or names what it keeps: a capture "
     "keeps the frames written before the failure or the signal (a video is finished by the encoder and plays), a "
     "soundtrack stopped by a signal is removed."},
    {2,
     "The command line cannot be taken: an unknown argument, a missing value, an option given twice, two jobs at "
     "once, --windowed with --fullscreen, an option the job does not take, or a value the run cannot use (a "
     "capture OUT that is neither a directory nor .mp4 or .mkv, a --from or --to past the show's end at 30:00, a "
     "--to not after --from, --wav with --to 0:0); one line on the standard error stream names the option and the "
     "problem."},
};

inline constexpr const char* kSignalsText =
    "SIGINT (Ctrl-C), SIGTERM and SIGHUP end the show as Escape does (status 0, the display's own mode restored) "
    "and stop a capture or a soundtrack cleanly (status 1). At the start-up question a signal ends the show at "
    "once.";
