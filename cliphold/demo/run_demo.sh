#!/usr/bin/env bash
# Shows cliphold on GNUstep: starts a pasteboard server of its own, then a small Java
# program writes a text and two file URLs through NSPasteboardAPI and reads them back,
# then two of its threads write and read at the same time.
# Usage: cliphold/demo/run_demo.sh [BUILD_DIR]   (a configured and built `linux` preset)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/linux}"
build="$(cd "$build" && pwd)/cliphold"
exec bash "$here/../tests/with_gpbs.sh" java \
  -Djava.library.path="$build" \
  -cp "$build/classes:$build/demo-classes" \
  org.quellyn.cliphold.demo.ClipholdDemo
