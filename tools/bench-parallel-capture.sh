#!/bin/sh
# Wall time of whole-show captures by the number of processes (--jobs), as
# a multiple of real time. Not a test: the figures depend on the machine and
# on what else it runs.
#
#   tools/bench-parallel-capture.sh INVITE [png|mkv|mp4] [FPS] [JOBS ...]
#
# JOBS defaults to "1 2 4 8 all" ("all": the default, what the machine
# offers). Run it under taskset -c 0,1 for what a 2-core machine gets. Each
# capture goes to a scratch directory that is removed afterwards; needs
# xvfb-run (a display) and GNU time.
set -eu
invite=$1
kind=${2:-png}
fps=${3:-60}
shift $(($# < 3 ? $# : 3))
jobs=${*:-1 2 4 8 all}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $kind in
  png) out=$scratch/frames ;;
  *) out=$scratch/show.$kind ;;
esac
show_seconds=205.6  # the show's length: order 30, row 0 at 140 BPM, speed 6
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $kind at $fps fps"
for j in $jobs; do
  rm -rf "$out"
  option="--jobs $j"
  [ "$j" = all ] && option=
  SDL_AUDIODRIVER=dummy /usr/bin/time -f "%e %U %S" -o "$scratch/time" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$invite" --capture "$out" --fps "$fps" $option 2> "$scratch/said" ||
    { cat "$scratch/said"; exit 1; }
  read -r wall user system < "$scratch/time"
  processes=$(sed -n 's/.*, \([0-9]*\) processes -> .*/\1/p' "$scratch/said")
  awk -v j="$j" -v p="${processes:-1}" -v w="$wall" -v u="$user" -v s="$system" -v show="$show_seconds" \
    'BEGIN { printf "jobs %-4s processes %-3s wall %7.1f s  cpu %7.1f s  %5.2f x real time\n", j, p, w, u + s, show / w }'
done
