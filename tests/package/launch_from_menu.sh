#!/usr/bin/env bash
# launch_from_menu.sh -- starts snake40 as a desktop menu does and plays it to its end
#
#   launch_from_menu.sh "EXEC LINE" WORKDIR       (on a display: run inside xvfb-run)
#
# A menu starts the desktop entry's Exec line with no terminal: no controlling
# terminal, standard input from nowhere, no SNAKE40_DISPLAY. The window must
# open, with the game's name and class, and take the keyboard: "n" and Enter,
# pressed again and again, end the start pause, are taken by the frames, and
# once the snake has run into the edge answer the question, which ends the
# program with status 0.
set -euo pipefail

exec_line=$1 work=$2
fail() { echo "launch_from_menu: $*" >&2; [ ! -s "$work/menu.err" ] || cat "$work/menu.err" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run me under xvfb-run"

unset SNAKE40_DISPLAY WAYLAND_DISPLAY
read -r -a command <<<"$exec_line"
setsid "${command[@]}" </dev/null >"$work/menu.out" 2>"$work/menu.err" &
game=$!
stop() { kill "$game" 2>/dev/null || true; }
trap stop EXIT

window=
deadline=$((SECONDS + 60))
while [ -z "$window" ]; do
  kill -0 "$game" 2>/dev/null || { wait "$game" || true; fail "$exec_line ended before a window opened"; }
  [ $SECONDS -lt $deadline ] || fail "no window of class snake40 within 60 s"
  window=$(xdotool search --onlyvisible --classname '^snake40$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || sleep 0.1
done
title=$(xdotool getwindowname "$window")
[ "$title" = snake40 ] || fail "the window is called \"$title\", not snake40"
xdotool windowfocus --sync "$window"

deadline=$((SECONDS + 90))
while kill -0 "$game" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the game did not end within 90 s of keys"
  xdotool key --clearmodifiers n Return 2>/dev/null || true
  sleep 0.5
done
trap - EXIT
status=0
wait "$game" || status=$?
[ "$status" = 0 ] || fail "$exec_line ended with status $status, not 0"
echo "launch_from_menu: the window opened, played to the question and ended with status 0"
