#!/usr/bin/env bash
# test_package.sh -- the Debian package as a distribution takes it: lintian, installed, played, removed, purged
#
#   test_package.sh snake40_VERSION_ARCH.deb
#
# Run by `make test-package`, never by ctest: it installs into /usr with apt-get
# (as root, or through sudo). It checks the package's fields; that lintian, as
# pedantic as it goes, has nothing to say; installs it; checks the installed
# files (check_tree.sh: the programs in /usr/games, the desktop and AppStream
# entries, the copyright and the changelog, the icons), the manual pages
# through man, and the AppStream entry again as a build with screenshots
# writes it; plays every replay fixture through the installed snake40-replay,
# the installed game in a terminal (the terminal tests' own game) and from
# the desktop entry's Exec line with no terminal, under Xvfb, where the window
# must open and the game play to its question and end with status 0. Then it
# removes and purges the package, and no file it installed may be left.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "test_package: $*" >&2; exit 1; }
if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "usage: test_package.sh snake40_VERSION_ARCH.deb"; fi
deb=$(realpath "$1")
font=/usr/share/consolefonts/alt-8x8.psf.gz
app_id=${SNAKE40_APP_ID:-io.github.snake40.snake40}
games=/usr/games
for tool in lintian appstreamcli desktop-file-validate xvfb-run xdotool man; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/bootstrap package"
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# The package's control fields.
field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = snake40 ] || fail "the package is called $(field Package), not snake40"
[ "$(field Section)" = games ] || fail "the package's section is $(field Section), not games"
depends=$(field Depends)
echo "test_package: snake40 $version depends on: $depends"
for library in console-data libc6 libstdc++6 zlib1g libsdl2-2.0-0 libtinfo6 libpng16-16 libgif7; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "the package does not depend on $library"
done
# The release's date, from the changelog that must name this very version.
release_date=$(python3 "$source_dir/packaging/changelog.py" check "$source_dir/CHANGELOG.md" "$version") ||
  fail "CHANGELOG.md does not name the package's version $version at its top"

work=$(mktemp -d)
chmod 755 "$work"
installed=0
cleanup() {
  status=$?
  if [ "$installed" = 1 ]; then "${sudo[@]}" dpkg --purge snake40 >/dev/null 2>&1 || status=1; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# lintian at its most pedantic, the experimental tags too: not a word, and no
# override. lintian will not run quietly as root, so root lends it nobody.
cp "$deb" "$work/" && chmod 644 "$work/$(basename "$deb")"
lint=(lintian --pedantic -I -E --fail-on error,warning,info,pedantic "$work/$(basename "$deb")")
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$work/home" && chown nobody:nogroup "$work/home"
  lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home" "${lint[@]}")
fi
lint_status=0
"${lint[@]}" >"$work/lintian.log" 2>&1 || lint_status=$?
[ "$lint_status" = 0 ] && [ ! -s "$work/lintian.log" ] ||
  fail "lintian (status $lint_status) says:
$(cat "$work/lintian.log")"
echo "test_package: lintian --pedantic -I -E: nothing to say"

# A snake40 left from an earlier run would hide what this package installs.
if dpkg-query -W snake40 >/dev/null 2>&1; then "${sudo[@]}" dpkg --purge snake40 >/dev/null; fi
installed=1
"${sudo[@]}" apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get install $deb failed: $(cat "$work/apt.log")"

# Exactly the expected files, the programs, the desktop and AppStream entries, the docs, the icons.
dpkg-query -L snake40 >"$work/owned"
while read -r path; do
  if [ -f "$path" ]; then echo "${path#/usr/}"; fi
done <"$work/owned" >"$work/listing"
bash "$here/check_tree.sh" /usr "$version" "$font" "$work/listing" "$app_id" "$games/snake40" "$release_date"

# With screenshots: the entry a build with a public address for them writes.
shots=https://snake40.github.io/snake40/docs/screenshots
cmake -S "$source_dir" -B "$work/with-screenshots" -DCMAKE_INSTALL_PREFIX=/usr -DSNAKE40_TESTS=OFF \
  "-DSNAKE40_SCREENSHOT_URL=$shots/" >"$work/configure.log" 2>&1 ||
  fail "configuring with SNAKE40_SCREENSHOT_URL failed: $(cat "$work/configure.log")"
python3 "$here/check_metainfo.py" "$work/with-screenshots/packaging/$app_id.metainfo.xml" "$app_id" \
  "$version" "$release_date" "$shots"

# The manual pages through the system's man: found by name, rendered cleanly.
[ "$(man -w 6 snake40)" = /usr/share/man/man6/snake40.6.gz ] ||
  fail "man -w 6 snake40 finds $(man -w 6 snake40 2>&1), not /usr/share/man/man6/snake40.6.gz"
bash "$here/check_manual.sh" /usr/share/man/man6 "$games/snake40-replay" "$version" "$release_date"

# Every replay fixture, through the installed tool and the installed font.
fixtures=0
for script in "$source_dir"/tests/replay/*/*.script; do
  python3 "$source_dir/tests/replay/check_replay.py" "$games/snake40-replay" "$script" >"$work/replay.log" 2>&1 ||
    fail "the installed snake40-replay fails ${script#"$source_dir"/}: $(cat "$work/replay.log")"
  fixtures=$((fixtures + 1))
done
echo "test_package: the installed snake40-replay prints what all $fixtures replay fixtures expect"

# From a terminal: the terminal tests' game, played on the installed program.
python3 -B "$source_dir/tests/terminal/test_play.py" "$games/snake40"

# From the menu: what the desktop entry runs, without a terminal, on a display.
exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  bash "$here/launch_from_menu.sh" "$exec_line" "$work"

# Removed, then purged: none of the package's files, nor a folder of its own, is left.
gone() {
  while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      # A folder stays only while another package has it too.
      if ! dpkg-query -S "$path" >/dev/null 2>&1; then echo "$path"; fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
      echo "$path"
    fi
  done <"$work/owned"
}
"${sudo[@]}" apt-get remove -y -qq snake40 >/dev/null 2>&1 || fail "apt-get remove snake40 failed"
left=$(gone)
[ -z "$left" ] || fail "left after apt-get remove: $left"
# With no configuration files, dpkg forgets a removed package at once and
# apt-get cannot name it any more: dpkg purges what may be left.
"${sudo[@]}" dpkg --purge snake40 >"$work/purge.log" 2>&1 || fail "dpkg --purge snake40 failed: $(cat "$work/purge.log")"
installed=0
left=$(gone)
[ -z "$left" ] || fail "left after the purge: $left"
state=$(dpkg-query -W -f='${db:Status-Status}' snake40 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "dpkg still knows snake40 as $state after the purge"

echo "test_package: snake40 $version passes lintian, installs, plays from a terminal and from the menu," \
  "and removes and purges without a trace"
