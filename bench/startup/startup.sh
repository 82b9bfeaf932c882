#!/usr/bin/env bash
# Start-up, memory and CPU of the game's window against the yardstick (bench/startup/
# minimal_window.cpp: an SDL2 + SDL_ttf window with one text), both started the same way.
#
#   bench/startup/startup.sh [BUILD_DIR] [RUNS] [software|gpu]
#                                            (defaults: build/release, 11, software)
#
# Both programs run under the same X display: $DISPLAY, else a private Xvfb started here.
# "software" is the software path on both sides: the game's `--renderer software`, SDL's software
# renderer, and window surfaces that SDL keeps in memory instead of in an OpenGL texture
# (SDL_RENDER_DRIVER=software, SDL_FRAMEBUFFER_ACCELERATION=0); "gpu" is the game's
# `--renderer gpu` with SDL choosing its accelerated renderer on both sides (OpenGL where it is
# offered; Mesa's llvmpipe under Xvfb).
# Figures:
#
# - start-up: the wall time of a whole process that opens its window, presents its first frame
#   and quits (`wumble --quit-after-frames 1`, `minimal_window --frames 1`), RUNS times each in
#   turn, A B A B ...; the medians and the median of the pairwise ratios. The game starts with a
#   data folder that a first run made past the launch page's consent (a returning player), and
#   without a game server.
# - a minute in the window: each program presents 3600 frames (60 s at 60 per second) with the
#   game showing a busy board (25 opened creatures producing, Lv.20); peak RSS and CPU (user +
#   system over wall time) from /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
runs="${2:-11}"
path="${3:-software}"
case "$path" in
  software)
    export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
    ;;
  gpu) ;;
  *)
    echo "startup.sh: the path is software or gpu, not $path" >&2
    exit 1
    ;;
esac
game="$build/app/wumble"
renderer=(--renderer "$path")
yardstick="$build/bench/startup/bench_minimal_window"
for program in "$game" "$yardstick"; do
  if [ ! -x "$program" ]; then
    echo "startup.sh: $program is not built (cmake --build --preset release)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  exec 3<> "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    number="$(head -n 1 "$work/displayfd" 2>/dev/null || true)"
    [ -n "$number" ] && break
    sleep 0.05
  done
  export DISPLAY=":$number"
fi
export XDG_STATE_HOME="$work/state"
data="$work/data"

# Milliseconds of one run of the command.
millis() {
  local start end
  start="$(date +%s%N)"
  "$@" >/dev/null 2>&1
  end="$(date +%s%N)"
  echo $(((end - start) / 1000000))
}
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "display $DISPLAY, $path path, $runs runs"
# The player's first start: past the launch page by its play button, as a player does.
printf 'tap playButton\nlaunch wait\n' | "$game" --script - --data-dir "$data" >/dev/null 2>&1
"$yardstick" --frames 1 >/dev/null 2>&1
: >"$work/a"
: >"$work/b"
: >"$work/ratio"
for _ in $(seq 1 "$runs"); do
  a="$(millis "$game" "${renderer[@]}" --quit-after-frames 1 --data-dir "$data")"
  b="$(millis "$yardstick" --frames 1)"
  echo "$a" >>"$work/a"
  echo "$b" >>"$work/b"
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", a / b }' >>"$work/ratio"
done
echo "start-up to the first presented frame (median ms): game $(median <"$work/a"), yardstick $(median <"$work/b"), ratio $(median <"$work/ratio")"

# The busy board: 25 opened creatures of levels 1 to 12 at Lv.20, written while the game runs and
# kept by ending it before its quit would save the board it had.
busy="$work/busy"
buildings=""
for i in $(seq 0 24); do
  buildings="$buildings{\"id\":$((10001 + i % 12)),\"isUnpacked\":true,\"type\":0},"
done
city="{\"exp\":0,\"discover\":12,\"level\":20,\"maxLevel\":20,\"spawnLevel\":1,\"buildings\":[${buildings%,}]}"
coproc SEED { exec "$game" --script - --data-dir "$busy" 2>/dev/null; }
seed_pid="$SEED_PID"
# Consent given before: the launch page runs its bar by itself and then shows the board (the
# launch interstitial comes from the second start that ends the launch page on).
echo "pref set GDPR_ACCEPTED int 1" >&"${SEED[1]}"
read -r _ <&"${SEED[0]}"
echo "pref set ShanghaiCURRENT_CITY_DATA string $city" >&"${SEED[1]}"
read -r _ <&"${SEED[0]}"
{
  kill -9 "$seed_pid"
  wait "$seed_pid" || true
} 2>/dev/null

minute() {
  local what="$1"
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r wall user sys peak <"$work/time"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v what="$what" \
    'BEGIN { printf "a minute in the window, %s: peak RSS %.1f MiB, CPU %.1f %% of a core\n", what, p / 1024, 100 * (u + s) / w }'
}
minute "game (busy board)" "$game" "${renderer[@]}" --quit-after-frames 3600 --data-dir "$busy"
minute "yardstick" "$yardstick" --frames 3600
