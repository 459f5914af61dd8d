#!/usr/bin/env bash
# check_manual.sh -- the manual pages render without a warning and quote the screen's texts
#
#   check_manual.sh PAGEDIR REPLAY VERSION RELEASE_DATE
#
# PAGEDIR holds snake40.6.gz and snake40-replay.6.gz (/usr/share/man/man6 once
# installed). The texts that
# the manual quotes (the eight prize messages, the status row's labels, the
# question at game over) are taken from the screen of a real game played by
# REPLAY, so the manual cannot drift from what the player sees. Both pages
# name VERSION and the month of RELEASE_DATE (YYYY-MM-DD).
# Exit status 77 (skipped) when man-db is not installed.
set -euo pipefail

pagedir=$1 replay=$2 version=$3 release_date=$4
if ! command -v man >/dev/null; then
  echo "check_manual: man is not installed (Debian's man-db); skipped"
  exit 77
fi
export LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_manual: $*" >&2; exit 1; }

for page in snake40 snake40-replay; do
  file=$pagedir/$page.6.gz
  [ -f "$file" ] || fail "$file is missing"
  # groff's warnings (unknown characters, bad requests) go to standard error.
  man --warnings -P cat -l "$file" >"$work/$page.raw" 2>"$work/$page.err" ||
    fail "man -l $file failed: $(cat "$work/$page.err")"
  [ ! -s "$work/$page.err" ] || fail "man -l $file warns: $(cat "$work/$page.err")"
  # Plain text: no overstrikes or colour sequences, one blank between words.
  python3 - "$work/$page.raw" >"$work/$page.txt" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r".\x08", "", text)
text = re.sub(r"\x1b\[[0-9;]*m", "", text)
print(" ".join(text.replace("\u2010", "-").split()))
EOF
  grep -qF "snake40 $version" "$work/$page.txt" || fail "$page.6 does not name version $version"
  month=$(LC_ALL=C date -u -d "$release_date" '+%B %Y')
  grep -qF "$month" "$work/$page.txt" || fail "$page.6 is not dated $month"
done

sections=(NAME SYNOPSIS DESCRIPTION "THE GAME" KEYS PRIZES DISPLAY ENVIRONMENT FILES "EXIT STATUS"
  "SEE ALSO")
for section in "${sections[@]}"; do
  grep -qF "$section" "$work/snake40.txt" || fail "snake40.6 has no section $section"
done
for quoted in SNAKE40_DISPLAY=window SNAKE40_DISPLAY=terminal alt-8x8.psf.gz "snake40-replay(6)" \
  "128+N"; do
  grep -qF "$quoted" "$work/snake40.txt" || fail "snake40.6 does not mention $quoted"
done

# Row 1 after each prize kind is collected, then the status row with invisible
# bananas running, then the question at game over: the screen as dumped.
screen_row() { sed -n "${1}p" | sed 's/^|//; s/|$//; s/^ *//; s/ *$//'; }
for kind in 1 2 3 4 5 6 7 8; do
  printf 'start\nput prize 20 12 %s\nframes 1\nscreen\n' "$kind" | "$replay" >"$work/screen"
  message=$(screen_row 1 <"$work/screen")
  [ -n "$message" ] || fail "prize $kind printed no message"
  grep -qF "\"$message\"" "$work/snake40.txt" || fail "snake40.6 does not quote \"$message\""
done
printf 'start\nput prize 20 12 1\nframes 2\nscreen\n' | "$replay" >"$work/screen"
status=$(screen_row 23 <"$work/screen")
for label in "${status%% *}" "НБ:"; do
  [[ $status == *"$label"* ]] || fail "the status row \"$status\" has no \"$label\""
  grep -qF "\"$label\"" "$work/snake40.txt" || fail "snake40.6 does not quote \"$label\""
done
printf 'start\nframes 30\nscreen\n' | "$replay" >"$work/screen"
question=$(sed -n 2p "$work/screen" | sed 's/^|//; s/|$//; s/ *$//')
[ -n "$question" ] || fail "no question after the game"
grep -qF "$question" "$work/snake40.txt" || fail "snake40.6 does not show the question \"$question\""

echo "check_manual: both pages render cleanly and quote the screen's texts"
