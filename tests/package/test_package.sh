#!/usr/bin/env bash
# test_package.sh -- installs the Debian package on this machine, plays it, and removes it again
#
#   test_package.sh snake40_VERSION_ARCH.deb
#
# Run by `make test-package`, never by ctest: it installs into /usr with apt-get
# (as root, or through sudo). It checks the package's fields and files, the
# installed programs, the manual pages through man, the desktop entry and the
# icons; plays the installed game in a terminal (the terminal tests' own game,
# on /usr/bin/snake40); and launches it as a desktop menu does, from the
# desktop entry's Exec line with no terminal, under Xvfb, where the window must
# open and the game must play to its question and end with status 0.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "test_package: $*" >&2; exit 1; }
if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "usage: test_package.sh snake40_VERSION_ARCH.deb"; fi
deb=$(realpath "$1")
font=/usr/share/consolefonts/alt-8x8.psf.gz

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
for library in console-data libc6 libstdc++6 zlib1g libsdl2-2.0-0 libncursesw6; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "the package does not depend on $library"
done

work=$(mktemp -d)
installed=0
cleanup() {
  status=$?
  if [ "$installed" = 1 ]; then
    "${sudo[@]}" apt-get remove -y -qq snake40 >/dev/null || status=1
    for path in /usr/bin/snake40 /usr/bin/snake40-replay /usr/share/man/man6/snake40.6.gz; do
      if [ -e "$path" ]; then
        echo "test_package: $path is still there after apt-get remove" >&2
        status=1
      fi
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# A snake40 left from an earlier run would hide what this package installs.
if dpkg-query -W -f='${Status}' snake40 2>/dev/null | grep -q 'install ok installed'; then
  "${sudo[@]}" apt-get remove -y -qq snake40 >/dev/null
fi
installed=1
"${sudo[@]}" apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get install $deb failed: $(cat "$work/apt.log")"

# Exactly the expected files, the programs, the desktop entry, the icons.
dpkg-query -L snake40 | while read -r path; do
  if [ -f "$path" ] && [ ! -d "$path" ]; then echo "${path#/usr/}"; fi
done >"$work/listing"
[ "$(command -v snake40)" = /usr/bin/snake40 ] || fail "snake40 is not /usr/bin/snake40 on the PATH"
bash "$here/check_tree.sh" /usr "$version" "$font" "$work/listing"

# The manual pages through the system's man: found by name, rendered cleanly.
[ "$(man -w 6 snake40)" = /usr/share/man/man6/snake40.6.gz ] ||
  fail "man -w 6 snake40 finds $(man -w 6 snake40 2>&1), not /usr/share/man/man6/snake40.6.gz"
bash "$here/check_manual.sh" /usr/share/man/man6 /usr/bin/snake40-replay "$version"

# From a terminal: the terminal tests' game, played on the installed program.
python3 -B "$source_dir/tests/terminal/test_play.py" /usr/bin/snake40

# From the menu: what the desktop entry runs, without a terminal, on a display.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/snake40.desktop)
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
  bash "$here/launch_from_menu.sh" "$exec_line" "$work"

echo "test_package: snake40 $version installs, plays from a terminal and from the menu, and removes"
