#!/usr/bin/env bash
# play-cost.sh -- what playing snake40 costs the machine: CPU, memory, terminal bytes
#
#   bench/play-cost.sh [--seconds N] [--runs N] [--terminal-only | --window-only]
#                      [--check] [--keep DIR] [SNAKE40]
#
# Plays the real program for N seconds (20 unless told) in a terminal (tmux),
# three times unless told (--runs), and then in a window (Xvfb), steering
# round a square of five cells a side every half second so the snake stays
# away from the edges. Should it die all
# the same (a bomb that came down on its way), the question is answered "д"
# and play goes on. Prints, over the half seconds that were all play (the
# terminal's figures leave out a game over's flash and question):
#   terminal: CPU seconds, CPU per move and its ratio to the floor (a bare
#             loop that waits 100 ms in epoll and writes 20 bytes a frame,
#             snake40-wait-floor, run beside the game), % of one core,
#             peak RSS, bytes written to the terminal per second and per move,
#             and bytes per move over the first 20 frames of the game; then
#             the median of the runs' ratios, the figure to compare across
#             machines;
#   window:   CPU seconds, % of one core, peak RSS (and the X server's CPU).
# CPU is read from /proc/PID/stat (whole process, in clock ticks) and from
# /proc/PID/task/*/schedstat (nanoseconds, the threads alive at the end).
# Bytes are what the game wrote (/proc/PID/io); a move is a frame of 100 ms.
#
# SNAKE40 is the program to play, build-bench/snake40 or build/snake40 unless
# told. --check makes the exit status 1 when a figure misses its goal;
# --keep DIR leaves there what the terminal received and the last screens.
# The script stops by itself, and ends everything it started, on every path.
set -euo pipefail
# Characters, not bytes, in the screens read back; the game and tmux in UTF-8.
export LC_ALL=C.UTF-8

seconds=20
runs=3
want_terminal=1
want_window=1
check=0
keep=""
game=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds | --keep)
      if [ $# -lt 2 ]; then echo "play-cost: $1 needs a value (see --help)" >&2; exit 2; fi
      if [ "$1" = --seconds ]; then seconds="$2"; else keep="$2"; fi
      shift 2
      ;;
    --terminal-only) want_window=0; shift ;;
    --window-only) want_terminal=0; shift ;;
    --check) check=1; shift ;;
    --runs)
      if [ $# -lt 2 ]; then echo "play-cost: $1 needs a value (see --help)" >&2; exit 2; fi
      runs="$2"
      shift 2
      ;;
    -h | --help)
      sed -n '2,29p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*) echo "play-cost: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) game="$1"; shift ;;
  esac
done
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 3 ] || [ "$seconds" -gt 600 ]; then
  echo "play-cost: --seconds takes a whole number from 3 to 600" >&2
  exit 2
fi
if ! [[ "$runs" =~ ^[1-9]$ ]]; then
  echo "play-cost: --runs takes a whole number from 1 to 9" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "$game" ]; then
  for candidate in "$here/build-bench/snake40" "$here/build/snake40"; do
    if [ -x "$candidate" ]; then game="$candidate"; break; fi
  done
fi
if [ -z "$game" ] || [ ! -x "$game" ]; then
  echo "play-cost: no snake40 to play (build it first: make bench, or name it)" >&2
  exit 2
fi
game="$(readlink -f "$game")"
case "$game" in
  *\'*) echo "play-cost: the program's path must hold no quotation mark" >&2; exit 2 ;;
esac
for tool in tmux python3 timeout; do
  if ! command -v "$tool" >/dev/null; then
    echo "play-cost: $tool is missing (scripts/bootstrap installs it)" >&2
    exit 2
  fi
done
if [ "$want_window" = 1 ]; then
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "play-cost: $tool is missing (scripts/bootstrap installs it)" >&2
      exit 2
    fi
  done
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/snake40-play-cost.XXXXXX")"
tmux_socket="$work/tmux.sock"
game_pid=""
xvfb_pid=""

# Ends what this script started: the game, the tmux server on its own
# socket, the X server; then removes the work directory.
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  set +e
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill -TERM "$game_pid" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$game_pid" 2>/dev/null
  fi
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp "$work"/*.out "$work"/*.txt "$keep"/ 2>/dev/null
  fi
  if [ -S "$tmux_socket" ]; then timeout 5 tmux -S "$tmux_socket" kill-server 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

die() {
  echo "play-cost: $*" >&2
  exit 1
}

# Microseconds of the wall clock.
now_us() {
  local t="$EPOCHREALTIME"
  echo "${t/./}"
}

# Sleeps until the wall clock reaches the given microsecond.
sleep_until_us() {
  local left=$(($1 - $(now_us)))
  if [ "$left" -gt 0 ]; then sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"; fi
}

clock_ticks="$(getconf CLK_TCK)"

# CPU nanoseconds of a process: "STAT SCHED", the first from utime + stime in
# /proc/PID/stat, the second the sum of every live thread's schedstat.
cpu_ns() {
  local pid="$1" stat fields utime stime sched=0 task run
  stat="$(cat "/proc/$pid/stat" 2>/dev/null)" || { echo "0 0"; return; }
  # The command name may hold blanks: the fields after its closing bracket.
  fields="${stat##*) }"
  read -r _ _ _ _ _ _ _ _ _ _ _ utime stime _ <<<"$fields"
  for task in /proc/"$pid"/task/*/schedstat; do
    read -r run _ <"$task" 2>/dev/null || continue
    sched=$((sched + run))
  done
  echo "$(((utime + stime) * 1000000000 / clock_ticks)) $sched"
}

peak_rss_kb() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0
}

written_bytes() {
  awk '/^wchar:/ { print $2 }' "/proc/$1/io" 2>/dev/null || echo 0
}

# Division to a fixed number of decimals, for the report.
ratio() {
  python3 -c "import sys; a, b, s = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]); \
print(format(a / b * s if b else 0, '.' + sys.argv[4] + 'f'))" "$1" "$2" "${3:-1}" "${4:-2}"
}

# verdict VALUE GOAL [<=]: "ok" when VALUE is below GOAL (or at most GOAL).
# It runs in a command substitution: a miss is noted in a file.
verdict() {
  if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) ${3:-<} float(sys.argv[2]) else 1)" \
    "$1" "$2"; then
    echo "ok"
  else
    : >"$work/missed"
    echo "MISSED"
  fi
}

# The keys round the square: up, left, down, right, each after five cells
# (tmux and xdotool name them alike).
turns=(Up Left Down Right)

# ---- The terminal -------------------------------------------------------------

tmux_() {
  timeout 5 tmux -S "$tmux_socket" "$@"
}

# The key for this half second: the next turn round the square, unless the
# square has drifted (the frames and the half seconds do not keep exactly in
# step) towards an edge: then back towards the middle. The picture stands in
# the middle of the 80x30 pane, its first cell at row 3, column 21.
next_turn_tmux() {
  local screen="$1" turn="$2" line number=0 row="" column="" before
  while IFS= read -r line; do
    number=$((number + 1))
    if [[ "$line" == *☺* ]]; then
      before="${line%%☺*}"
      row=$((number - 2))
      column=$((${#before} + 1 - 20))
      break
    fi
  done <"$screen"
  if [ -n "$row" ]; then
    if [ "$row" -lt 5 ]; then echo Down; return; fi
    if [ "$row" -gt 18 ]; then echo Up; return; fi
    if [ "$column" -lt 8 ]; then echo Right; return; fi
    if [ "$column" -gt 32 ]; then echo Left; return; fi
  fi
  echo "${turns[turn % 4]}"
}

pane_text() {
  tmux_ capture-pane -p -t play 2>/dev/null || true
}

# The floor under the terminal figures: a program that only waits 100 ms on
# the terminal at each frame and writes 20 bytes, as the game does at least.
# It runs beside the game, in a pane of the same tmux, for as long as the
# play: both meet the same load of the machine, so their ratio holds where
# the figures themselves wander.
start_floor() {
  local floor_tool
  floor_tool="$(dirname "$game")/bench/snake40-wait-floor"
  rm -f "$work/floor.txt"  # each run measures its own
  [ -x "$floor_tool" ] || return 0
  tmux_ new-session -d -s floor -x 80 -y 30 \
    "'$floor_tool' $((seconds * 10)) 20 '$work/floor.txt'" || true
}

finish_floor() {
  local deadline=$(($(now_us) + 15000000))
  if tmux_ has-session -t floor 2>/dev/null; then
    while [ ! -s "$work/floor.txt" ] && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.2; done
    tmux_ kill-session -t floor 2>/dev/null || true
  fi
  if [ -s "$work/floor.txt" ]; then floor_us="$(cat "$work/floor.txt")"; fi
}

measure_terminal() {
  local out="$work/terminal.out" floor_us=""
  : >"$out"
  printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g remain-on-exit on\n' \
    >"$work/tmux.conf"
  # The pane waits for a line before it becomes the game, so the pipe is in
  # place before the game writes its first byte; echo is off, so the line
  # itself shows nothing.
  tmux_ -f "$work/tmux.conf" new-session -d -s play -x 80 -y 30 \
    "stty -echo; read -r go; exec env SNAKE40_DISPLAY=terminal '$game'" ||
    die "tmux could not start"
  tmux_ pipe-pane -O -t play "cat >>'$out'" || die "tmux could not pipe the pane"
  tmux_ send-keys -t play Enter
  # The start pause: the pane is the game once its screen is up.
  local deadline=$(($(now_us) + 10000000)) pane_pid=""
  while [ "$(now_us)" -lt "$deadline" ]; do
    pane_pid="$(tmux_ display-message -p -t play '#{pane_pid}' 2>/dev/null || true)"
    if [ -n "$pane_pid" ] && [ "$(readlink "/proc/$pane_pid/exe" 2>/dev/null)" = "$game" ] &&
      [ -s "$out" ]; then
      break
    fi
    sleep 0.05
  done
  if [ -z "$pane_pid" ] || [ "$(readlink "/proc/$pane_pid/exe" 2>/dev/null)" != "$game" ]; then
    die "the game did not start in tmux: $(pane_text | head -3)"
  fi
  game_pid="$pane_pid"
  # Nothing more is written until the pause ends: wait for the pipe to settle.
  local size=-1
  while [ "$(now_us)" -lt "$deadline" ] && [ "$size" != "$(stat -c %s "$out")" ]; do
    size="$(stat -c %s "$out")"
    sleep 0.2
  done
  local start_offset start_written first20_written=""
  start_offset="$(stat -c %s "$out")"
  start_written="$(written_bytes "$game_pid")"
  # The figures add up the half seconds that were all play: those at whose
  # start and end the screen showed the snake. The flash of a game over and
  # the question are left out, with the half seconds they fell in.
  local last_cpu last_written last_us last_clean=1 clean
  local counted_stat=0 counted_sched=0 counted_bytes=0 counted_us=0
  last_cpu="$(cpu_ns "$game_pid")"
  last_written="$start_written"
  start_floor
  local t0
  t0="$(now_us)"
  last_us="$t0"
  # The key that ends the start pause is the first key of play: right, as
  # the snake already goes.
  tmux_ send-keys -t play Right
  # Frame k's drawing is shown at the wait of frame k + 1, 100 ms later:
  # 2.05 s after the key, frames 1 to 20 are on the terminal and 21 is not.
  local first20_us=$((t0 + 2050000))
  local turn=0 step=1 deaths=0 end_us=$((t0 + seconds * 1000000)) next
  local now_cpu now_written now_at screen s0 c0 s1 c1
  next=$((t0 + 500000))
  while [ "$next" -le "$end_us" ]; do
    if [ -z "$first20_written" ] && [ "$first20_us" -lt "$next" ]; then
      sleep_until_us "$first20_us"
      first20_written="$(written_bytes "$game_pid")"
    fi
    sleep_until_us "$next"
    kill -0 "$game_pid" 2>/dev/null || die "the game ended during play"
    now_cpu="$(cpu_ns "$game_pid")"
    now_written="$(written_bytes "$game_pid")"
    now_at="$(now_us)"
    screen="$work/screen-$step.txt"
    pane_text >"$screen"
    clean=0
    if grep -q '☺' "$screen" && ! grep -q 'Продолжить' "$screen"; then clean=1; fi
    if [ "$last_clean" = 1 ] && [ "$clean" = 1 ]; then
      read -r s0 c0 <<<"$last_cpu"
      read -r s1 c1 <<<"$now_cpu"
      counted_stat=$((counted_stat + s1 - s0))
      counted_sched=$((counted_sched + c1 - c0))
      counted_bytes=$((counted_bytes + now_written - last_written))
      counted_us=$((counted_us + now_at - last_us))
    fi
    last_cpu="$now_cpu"
    last_written="$now_written"
    last_us="$now_at"
    last_clean="$clean"
    if grep -q 'Продолжить' "$screen"; then
      # A bomb met the head: a new game from the start cell, heading right.
      deaths=$((deaths + 1))
      tmux_ send-keys -t play -l 'д'
      tmux_ send-keys -t play Enter
      turn=0
    else
      tmux_ send-keys -t play "$(next_turn_tmux "$screen" "$turn")"
      turn=$((turn + 1))
    fi
    step=$((step + 1))
    next=$((t0 + step * 500000))
  done
  local rss t1
  rss="$(peak_rss_kb "$game_pid")"
  t1="$(now_us)"
  finish_floor
  sleep 0.3 # the pipe catches up
  local end_offset
  end_offset="$(stat -c %s "$out")"
  kill -TERM "$game_pid" 2>/dev/null || true

  # A move is a frame, and a frame lasts its 100 ms pause: the moves are the
  # time of play in tenths of a second.
  local moves=$(((counted_us + 50000) / 100000))
  [ "$moves" -gt 0 ] || die "no half second of play was left to count"
  local wall_s counted_s cpu_stat cpu_sched bytes cpu_per_move core_pct
  wall_s="$(ratio "$((t1 - t0))" 1000000 1 2)"
  counted_s="$(ratio "$counted_us" 1000000 1 2)"
  cpu_stat="$counted_stat"
  cpu_sched="$counted_sched"
  bytes="$counted_bytes"
  cpu_per_move="$(ratio "$cpu_sched" "$moves" 0.001 1)"
  core_pct="$(ratio "$cpu_sched" "$counted_us" 0.1 3)"
  echo "terminal (tmux 80x30, TERM=tmux-256color): ${wall_s} s of play, ${counted_s} s counted, $moves moves$(
    [ "$deaths" -gt 0 ] && echo " ($deaths game(s) over, answered д: the flash and the question are not counted)")"
  printf '  %-28s %s s (stat: %s s)\n' "CPU" "$(ratio "$cpu_sched" 1000000000 1 4)" \
    "$(ratio "$cpu_stat" 1000000000 1 2)"
  printf '  %-28s %s us   goal under 50 us: %s\n' "CPU per move" "$cpu_per_move" \
    "$(verdict "$cpu_per_move" 50)"
  if [ -n "$floor_us" ]; then
    printf '  %-28s %s us (a bare 100 ms wait on this terminal, 20 bytes a frame, alongside)\n' \
      "the floor here" "$floor_us"
    printf '  %-28s %s\n' "CPU per move / the floor" "$(ratio "$cpu_per_move" "$floor_us" 1 2)"
    echo "$cpu_per_move $floor_us" >>"$work/terminal-runs"
  fi
  printf '  %-28s %s %%   goal under 0.1 %%: %s\n' "share of one core" "$core_pct" \
    "$(verdict "$core_pct" 0.1)"
  printf '  %-28s %s MB   goal under 10 MB: %s\n' "peak RSS" "$(ratio "$rss" 1024 1 1)" \
    "$(verdict "$rss" 10240)"
  printf '  %-28s %s (%s a second; the terminal received %s in all)\n' "bytes written" "$bytes" \
    "$(ratio "$bytes" "$counted_s" 1 0)" "$((end_offset - start_offset))"
  printf '  %-28s %s   goal at most 40: %s\n' "bytes per move" "$(ratio "$bytes" "$moves" 1 1)" \
    "$(verdict "$(ratio "$bytes" "$moves" 1 3)" 40 '<=')"
  local first20=$((first20_written - start_written))
  printf '  %-28s %s   goal at most 20: %s\n' "bytes per move, frames 1-20" \
    "$(ratio "$first20" 20 1 1)" "$(verdict "$(ratio "$first20" 20 1 3)" 20 '<=')"
  local deadline_exit=$(($(now_us) + 5000000))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(now_us)" -lt "$deadline_exit" ]; do sleep 0.05; done
  game_pid=""
  tmux_ kill-server 2>/dev/null || true
}

# ---- The window ---------------------------------------------------------------

# Whether the X screen shows the snake's head colour (FF55FF) anywhere: it
# does while a game runs, and not at the question, on a cleared screen.
screen_shows_head() {
  python3 - "$work/Xvfb_screen0" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
header_size, = struct.unpack(">I", data[0:4])
width, height = struct.unpack(">II", data[16:24])
bits_per_pixel, = struct.unpack(">I", data[44:48])
bytes_per_line, = struct.unpack(">I", data[48:52])
colours, = struct.unpack(">I", data[76:80])
pixels = data[header_size + 12 * colours:]
if bits_per_pixel != 32:
    sys.exit(0)  # cannot tell: take it as playing
head = bytes([0xFF, 0x55, 0xFF])
at = pixels.find(head)
while at >= 0:
    if at % 4 == 0 and at % bytes_per_line < width * 4:
        sys.exit(0)
    at = pixels.find(head, at + 1)
sys.exit(1)
EOF
}

measure_window() {
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -fbdir "$work" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec {display_fd}>&-
  local deadline=$(($(now_us) + 10000000))
  while [ ! -s "$work/display" ] && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.05; done
  [ -s "$work/display" ] || die "Xvfb did not start: $(head -3 "$work/xvfb.log")"
  local display
  display=":$(head -n1 "$work/display")"
  DISPLAY="$display" SNAKE40_DISPLAY=window "$game" </dev/null >"$work/window.log" 2>&1 &
  game_pid=$!
  local window=""
  while [ -z "$window" ] && [ "$(now_us)" -lt "$deadline" ]; do
    window="$(DISPLAY="$display" timeout 5 xdotool search --onlyvisible --name '^snake40$' \
      2>/dev/null | head -n1 || true)"
    kill -0 "$game_pid" 2>/dev/null || die "the window game ended: $(head -3 "$work/window.log")"
    [ -n "$window" ] || sleep 0.05
  done
  [ -n "$window" ] || die "no snake40 window appeared"
  xdo() { DISPLAY="$display" timeout 5 xdotool "$@" >/dev/null 2>&1 || true; }
  xdo windowfocus "$window"
  local geometry x y w h
  geometry="$(DISPLAY="$display" timeout 5 xdotool getwindowgeometry --shell "$window" || true)"
  x="$(sed -n 's/^X=//p' <<<"$geometry")"
  y="$(sed -n 's/^Y=//p' <<<"$geometry")"
  w="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
  h="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
  xdo mousemove "$((${x:-0} + ${w:-2} / 2))" "$((${y:-0} + ${h:-2} / 2))"
  sleep 0.3
  local start_cpu start_x t0
  start_cpu="$(cpu_ns "$game_pid")"
  start_x="$(cpu_ns "$xvfb_pid")"
  t0="$(now_us)"
  xdo key Right
  local turn=0 step=1 deaths=0 end_us=$((t0 + seconds * 1000000)) next
  next=$((t0 + 500000))
  while [ "$next" -le "$end_us" ]; do
    sleep_until_us "$next"
    kill -0 "$game_pid" 2>/dev/null || die "the window game ended during play"
    # Every other half second, a look at the screen for the question.
    if [ $((step % 2)) = 0 ] && ! screen_shows_head; then
      sleep 0.2
      if ! screen_shows_head; then
        deaths=$((deaths + 1))
        xdo type --delay 30 'д'
        xdo key Return
        turn=0
      fi
    else
      xdo key "${turns[turn % 4]}"
      turn=$((turn + 1))
    fi
    step=$((step + 1))
    next=$((t0 + step * 500000))
  done
  sleep_until_us "$end_us"
  local end_cpu end_x rss t1
  end_cpu="$(cpu_ns "$game_pid")"
  end_x="$(cpu_ns "$xvfb_pid")"
  rss="$(peak_rss_kb "$game_pid")"
  t1="$(now_us)"
  kill -TERM "$game_pid" 2>/dev/null || true

  local wall_s core_pct
  wall_s="$(ratio "$((t1 - t0))" 1000000 1 2)"
  read -r s0 c0 <<<"$start_cpu"
  read -r s1 c1 <<<"$end_cpu"
  read -r _ x0 <<<"$start_x"
  read -r _ x1 <<<"$end_x"
  core_pct="$(ratio "$((c1 - c0))" "$((t1 - t0))" 0.1 3)"
  echo "window (Xvfb 1024x768x24, SDL): ${wall_s} s of play$([ "$deaths" -gt 0 ] && echo ", $deaths game(s) over")"
  printf '  %-28s %s s (stat: %s s)\n' "CPU" "$(ratio "$((c1 - c0))" 1000000000 1 4)" \
    "$(ratio "$((s1 - s0))" 1000000000 1 2)"
  printf '  %-28s %s us (at 10 frames a second)\n' "CPU per frame" \
    "$(ratio "$((c1 - c0))" "$(((t1 - t0) / 100000))" 0.001 1)"
  printf '  %-28s %s %%   goal under 2 %%: %s\n' "share of one core" "$core_pct" \
    "$(verdict "$core_pct" 2)"
  printf '  %-28s %s MB\n' "peak RSS" "$(ratio "$rss" 1024 1 1)"
  printf '  %-28s %s s (%s %% of one core)\n' "the X server's CPU" \
    "$(ratio "$((x1 - x0))" 1000000000 1 4)" "$(ratio "$((x1 - x0))" "$((t1 - t0))" 0.1 3)"
  local deadline_exit=$(($(now_us) + 5000000))
  while kill -0 "$game_pid" 2>/dev/null && [ "$(now_us)" -lt "$deadline_exit" ]; do sleep 0.05; done
  kill -KILL "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

# The median of the runs' ratios of CPU per move to the floor.
report_runs() {
  [ -s "$work/terminal-runs" ] || return 0
  python3 - "$work/terminal-runs" <<'EOF'
import sys
runs = [tuple(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
ratios = sorted((move / floor, move, floor) for move, floor in runs if floor > 0)
if not ratios:
    sys.exit(0)
ratio, move, floor = ratios[(len(ratios) - 1) // 2]
print("terminal, the median of %d run(s): CPU per move %.1f us, the floor %.1f us, "
      "ratio %.2f (goal at most 1.3; the runs: %s)"
      % (len(ratios), move, floor, ratio, " ".join("%.2f" % r[0] for r in ratios)))
EOF
}

echo "snake40 play cost: $game, $seconds s each"
if [ "$want_terminal" = 1 ]; then
  for ((run = 1; run <= runs; ++run)); do
    [ "$runs" = 1 ] || echo "-- terminal run $run of $runs"
    measure_terminal
  done
  report_runs
fi
if [ "$want_window" = 1 ]; then measure_window; fi
if [ "$check" = 1 ] && [ -e "$work/missed" ]; then exit 1; fi
exit 0
