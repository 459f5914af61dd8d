#!/usr/bin/env bash
# test_dist.sh -- the source release holds exactly the tracked files, and builds and passes its tests on its own
#
#   test_dist.sh snake40-VERSION.tar.gz
#
# Run by `make test-dist`. Unpacks the tarball in a fresh folder, outside any
# git checkout; compares its files with those git tracks here (names, bytes,
# the executable bit), so that nothing built and nothing of git's own is in
# it and nothing is missing; runs the unpacked tree's own `make test`; and
# checks that the program built there says the tarball's version, and that
# `make dist` there refuses, as there is no git checkout to take the files from.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "test_dist: $*" >&2; exit 1; }
if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "usage: test_dist.sh snake40-VERSION.tar.gz"; fi
tarball=$(realpath "$1")
name=$(basename "$tarball" .tar.gz)
version=${name#snake40-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

outside=$(tar -tzf "$tarball" | grep -v "^$name/" || true)
[ -z "$outside" ] || fail "$tarball has entries outside $name/: $outside"
mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
tree=$work/unpacked/$name

# The tracked files as they stand here (a tracked file deleted here is not in it).
(cd "$source_dir" && git ls-files) | while IFS= read -r file; do
  if [ -e "$source_dir/$file" ] || [ -L "$source_dir/$file" ]; then echo "$file"; fi
done | LC_ALL=C sort >"$work/tracked"
(cd "$tree" && find . \( -type f -o -type l \) | sed 's|^\./||') | LC_ALL=C sort >"$work/packed"
diff -u "$work/tracked" "$work/packed" >"$work/difference" ||
  fail "the tarball's files are not the tracked ones (- tracked, + in the tarball):
$(tail -n +3 "$work/difference")"
while IFS= read -r file; do
  cmp -s "$source_dir/$file" "$tree/$file" || fail "$file in the tarball differs from the checkout's"
  if [ -x "$source_dir/$file" ] && [ ! -L "$source_dir/$file" ]; then
    [ -x "$tree/$file" ] || fail "$file is executable here, not in the tarball"
  elif [ -x "$tree/$file" ] && [ ! -L "$tree/$file" ]; then
    fail "$file is executable in the tarball, not here"
  fi
done <"$work/tracked"
echo "test_dist: $name.tar.gz holds exactly the $(wc -l <"$work/tracked") tracked files"

# The unpacked release on its own: its build and every test, in its own build/
# whatever BUILD the make that runs this was given.
make -C "$tree" BUILD=build test
answer=$("$tree/build/snake40" --version | head -n 1)
[ "$answer" = "snake40 $version" ] || fail "the unpacked tree's snake40 says \"$answer\", not snake40 $version"
if make -C "$tree" BUILD=build dist >"$work/dist.log" 2>&1; then fail "make dist packed a tree that is no git checkout"; fi
grep -q "is not a git checkout" "$work/dist.log" || fail "make dist failed otherwise: $(cat "$work/dist.log")"
echo "test_dist: $name.tar.gz builds and passes its own make test"
