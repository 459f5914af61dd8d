#!/usr/bin/env bash
# check_tree.sh -- an installed snake40 holds what a system expects, and its programs answer
#
#   check_tree.sh PREFIX VERSION FONT LISTING
#
# PREFIX is where it was installed (/usr for the package), LISTING a file of
# every installed file's path relative to PREFIX, one a line. Checks that
# exactly the expected files are there, that the two programs run from there,
# that the desktop entry names the installed program and icon, and that the
# icons are drawn from FONT. The manual pages are check_manual.sh's.
set -euo pipefail

prefix=$1 version=$2 font=$3 listing=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "check_tree: $*" >&2; exit 1; }

expected="bin/snake40
bin/snake40-replay
share/applications/snake40.desktop
share/icons/hicolor/256x256/apps/snake40.png
share/icons/hicolor/32x32/apps/snake40.png
share/man/man6/snake40-replay.6.gz
share/man/man6/snake40.6.gz"
actual=$(LC_ALL=C sort "$listing")
[ "$actual" = "$expected" ] ||
  fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"

for program in snake40 snake40-replay; do
  [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is not executable"
done
answer=$("$prefix/bin/snake40" --version) || fail "snake40 --version exited $?"
[ "$answer" = "snake40 $version" ] || fail "snake40 --version said \"$answer\", not \"snake40 $version\""
usage=$("$prefix/bin/snake40" --help) || fail "snake40 --help exited $?"
[[ $usage == *SNAKE40_DISPLAY* ]] || fail "snake40 --help does not name SNAKE40_DISPLAY"
# A snake left running right dies in its 21st frame.
events=$(printf 'start\nframes 30\n' | "$prefix/bin/snake40-replay") ||
  fail "snake40-replay exited $?"
[ "$events" = "over 21" ] || fail "snake40-replay printed \"$events\", not \"over 21\""

entry=$prefix/share/applications/snake40.desktop
for line in "[Desktop Entry]" Type=Application Name=snake40 Exec=snake40 Icon=snake40 \
  Terminal=false "Categories=Game;ArcadeGame;"; do
  grep -qxF "$line" "$entry" || fail "$entry has no line $line"
done
if command -v desktop-file-validate >/dev/null; then
  problems=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $problems"
  [ -z "$problems" ] || fail "desktop-file-validate: $problems"
else
  echo "check_tree: desktop-file-validate is not installed (desktop-file-utils); checked the keys only"
fi

python3 "$here/check_icon.py" "$font" "$prefix/share/icons/hicolor/32x32/apps/snake40.png" \
  "$prefix/share/icons/hicolor/256x256/apps/snake40.png"
echo "check_tree: $prefix holds snake40 $version as expected"
