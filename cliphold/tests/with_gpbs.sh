#!/usr/bin/env bash
# Runs a command next to a GNUstep pasteboard server of its own: a private TEMP (GNUstep
# finds its server through TEMP, not TMPDIR), gpbs started there without X, and stopped
# by its process id however the command ends. Fails when the server does not come up.
set -euo pipefail

temp=$(mktemp -d "${TMPDIR:-/tmp}/cliphold-gpbs.XXXXXX")
gpbs_pid=""
stop_server() {
  if [ -n "$gpbs_pid" ]; then
    kill "$gpbs_pid" 2>/dev/null || true
    wait "$gpbs_pid" 2>/dev/null || true
  fi
  rm -rf "$temp"
}
trap stop_server EXIT
trap 'exit 143' TERM INT HUP  # a killed run still stops its server

export TEMP="$temp"
unset DISPLAY  # under an X server gpbs would also mirror the X clipboard

gpbs --no-fork >"$temp/gpbs.log" 2>&1 &
gpbs_pid=$!

# gpbs registers its port under the base64 form of its service name, in TEMP itself
# when only we may write there (as here), else in a GNUstepSecure<uid> directory below.
registered="$temp/NSMessagePort/names/$(printf GNUstepGSPasteboardServer | base64)"
for _ in $(seq 1 200); do
  [ -e "$registered" ] && break
  if ! kill -0 "$gpbs_pid" 2>/dev/null; then
    echo "with_gpbs: gpbs exited before registering" >&2
    cat "$temp/gpbs.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -e "$registered" ]; then
  echo "with_gpbs: gpbs did not register at $registered" >&2
  exit 1
fi

"$@"
