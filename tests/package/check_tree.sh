#!/usr/bin/env bash
# check_tree.sh -- an installed snake40 holds what a system expects, and its programs answer
#
#   check_tree.sh PREFIX VERSION FONT LISTING APP_ID MENU_PROGRAM RELEASE_DATE
#
# PREFIX is where it was installed (/usr for the package), LISTING a file of
# every installed file's path relative to PREFIX, one a line. Checks that
# exactly the expected files are there, that the two programs run from
# PREFIX/games, that the desktop entry, named by APP_ID, starts MENU_PROGRAM
# (the program's full path where the build meant it to be installed) and
# shows the installed icon, that the AppStream entry describes release
# VERSION of RELEASE_DATE, that the copyright and the changelog are as
# Debian's policy asks, and that the icons are drawn from FONT. The manual
# pages are check_manual.sh's.
set -euo pipefail

prefix=$1 version=$2 font=$3 listing=$4 app_id=$5 menu_program=$6 release_date=$7
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "check_tree: $*" >&2; exit 1; }

expected="games/snake40
games/snake40-replay
share/applications/$app_id.desktop
share/doc/snake40/changelog.gz
share/doc/snake40/copyright
share/icons/hicolor/256x256/apps/snake40.png
share/icons/hicolor/32x32/apps/snake40.png
share/man/man6/snake40-replay.6.gz
share/man/man6/snake40.6.gz
share/metainfo/$app_id.metainfo.xml"
actual=$(LC_ALL=C sort "$listing")
[ "$actual" = "$expected" ] ||
  fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"

for program in snake40 snake40-replay; do
  [ -x "$prefix/games/$program" ] || fail "$prefix/games/$program is not executable"
done
answer=$("$prefix/games/snake40" --version) || fail "snake40 --version exited $?"
[ "$answer" = "snake40 $version
License: MIT" ] || fail "snake40 --version said \"$answer\", not the version and the licence"
usage=$("$prefix/games/snake40" --help) || fail "snake40 --help exited $?"
[[ $usage == *SNAKE40_DISPLAY* ]] || fail "snake40 --help does not name SNAKE40_DISPLAY"
# A snake left running right dies in its 21st frame.
events=$(printf 'start\nframes 30\n' | "$prefix/games/snake40-replay") ||
  fail "snake40-replay exited $?"
[ "$events" = "over 21" ] || fail "snake40-replay printed \"$events\", not \"over 21\""

entry=$prefix/share/applications/$app_id.desktop
for line in "[Desktop Entry]" Type=Application Name=snake40 "TryExec=$menu_program" \
  "Exec=$menu_program" Icon=snake40 Terminal=false "Categories=Game;ArcadeGame;"; do
  grep -qxF "$line" "$entry" || fail "$entry has no line $line"
done
if command -v desktop-file-validate >/dev/null; then
  problems=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $problems"
  [ -z "$problems" ] || fail "desktop-file-validate: $problems"
else
  echo "check_tree: desktop-file-validate is not installed (desktop-file-utils); checked the keys only"
fi

status=0
python3 "$here/check_metainfo.py" "$prefix/share/metainfo/$app_id.metainfo.xml" "$app_id" "$version" \
  "$release_date" || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || fail "the AppStream entry is wrong"
python3 "$here/check_docs.py" "$prefix/share/doc/snake40" "$source_dir/LICENSE" "$version"

python3 "$here/check_icon.py" "$font" "$prefix/share/icons/hicolor/32x32/apps/snake40.png" \
  "$prefix/share/icons/hicolor/256x256/apps/snake40.png"
echo "check_tree: $prefix holds snake40 $version as expected"
