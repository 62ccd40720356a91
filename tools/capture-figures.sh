#!/bin/sh
# The whole-show capture figures of a build, one after another: PNG frames
# at 60 fps by the number of processes (1, 2, 4, 8 and all the machine's
# cores), the .mkv with one process and with all, and both on two
# processors (taskset -c 0,1) for what a 2-core machine gets. Each line is
# tools/bench-parallel-capture.sh's: the wall time, the processor time and
# the multiple of real time. Not a test: run it on a quiet machine (about
# 15 minutes on 15 cores; the 2-processor runs take the most).
#
#   tools/capture-figures.sh INVITE
#
# For the same figures with --timings (where each process's time went), run
# a capture by hand:
#   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
#     INVITE --capture /tmp/frames --jobs 15 --timings
set -eu
invite=$1
here=$(dirname "$0")
all=$(nproc)
"$here/bench-parallel-capture.sh" "$invite" png 60 1 2 4 8 "$all"
"$here/bench-parallel-capture.sh" "$invite" mkv 60 1 all
echo "on two processors:"
taskset -c 0,1 "$here/bench-parallel-capture.sh" "$invite" png 60 1 all
taskset -c 0,1 "$here/bench-parallel-capture.sh" "$invite" mkv 60 1 all
