#!/usr/bin/env bash
# install_tree_test.sh -- `cmake --install` into a scratch prefix puts everything where a system expects it
#
#   install_tree_test.sh CMAKE BUILD_DIR VERSION FONT APP_ID MENU_PROGRAM RELEASE_DATE
#
# The last three are check_tree.sh's: what the build configured.
set -euo pipefail

cmake=$1 build=$2 version=$3 font=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "install_tree_test: cmake --install failed" >&2
  exit 1
fi
(cd "$work/prefix" && find . \( -type f -o -type l \) | sed 's|^\./||') >"$work/listing"
bash "$here/check_tree.sh" "$work/prefix" "$version" "$font" "$work/listing" "$@"
