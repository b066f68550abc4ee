#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and this
# machine lacks. Safe to run again: it does nothing when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest
  g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth x11-apps imagemagick
  libgnustep-gui-dev gnustep-back-common
  openjdk-17-jdk-headless junit5
  nodejs libnode-dev
  libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js may come from outside Debian's packages; what matters is node and its V8 headers.
if command -v node >/dev/null && [ -f /usr/include/node/v8.h ]; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == libnode-dev ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The TypeScript compiler that checks the page typings (morv_child/typings), at a fixed
# version, in the build folder rather than the system.
ts_version=5.9.3
ts_dir="$(cd "$(dirname "$0")/.." && pwd)/build/npm"
if [ "$(node -p "require('$ts_dir/node_modules/typescript/package.json').version" 2>/dev/null)" != "$ts_version" ]; then
  echo "install-deps: installing typescript $ts_version into build/npm"
  mkdir -p "$ts_dir"
  npm install --silent --no-audit --no-fund --no-save --no-package-lock --prefix "$ts_dir" \
    "typescript@$ts_version" >/dev/null
fi
