#!/usr/bin/env bash
# Renders every window of Ferrowin as a user sees it into docs/pictures/, from the real program
# on a private X server with the local stand-in for the maker's web site. Needs the packages of
# `scripts/build.sh test` and ImageMagick (`apt-get install imagemagick`).
# Usage: docs/make-pictures.sh [build folder, default build-tests]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build-tests}" && pwd)

cmake --build "$build" --target Ferrowin
FERROWIN_SOURCE_DIR="$root" FERROWIN_PROGRAM="$build/bin/Ferrowin" \
    "$root/tests/support/runtest" --x11 --site -- python3 "$root/docs/make-pictures.py"
