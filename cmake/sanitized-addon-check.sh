#!/usr/bin/env bash
# Run by CTest with a sanitized node test's environment: the addon named by
# MORV_RENDERER_ADDON carries AddressSanitizer and non-recovering UBSan checks, and node
# loads it next to the preloaded sanitizer runtime, with garbage collection exposed.
set -euo pipefail
addon=${MORV_RENDERER_ADDON:?MORV_RENDERER_ADDON must name the addon}
undefined=$(nm -D --undefined-only "$addon" | awk '{print $2}')
if ! grep -q '^__asan_report_load' <<<"$undefined"; then
  echo "$addon: no AddressSanitizer checks"; exit 1
fi
if ! grep -q '^__ubsan_handle_.*_abort$' <<<"$undefined"; then
  echo "$addon: no UBSan checks"; exit 1
fi
# Handlers that return let the process go on after a report.
recovering=$(grep '^__ubsan_handle_' <<<"$undefined" \
  | grep -v -e '_abort$' -e '^__ubsan_handle_builtin_unreachable$' -e '^__ubsan_handle_missing_return$' || true)
if [ -n "$recovering" ]; then
  echo "$addon: UBSan checks that recover:" $recovering; exit 1
fi
node -e '
  const fs = require("fs");
  const addon = fs.realpathSync(process.env.MORV_RENDERER_ADDON);
  require(addon);
  const maps = fs.readFileSync("/proc/self/maps", "utf8");
  const runtime = /\S*libclang_rt\.asan-x86_64\.so/.exec(maps);
  if (!runtime) { console.error("node runs without the ASan runtime"); process.exit(1); }
  if (!maps.includes(addon)) { console.error(`${addon} is not loaded`); process.exit(1); }
  if (typeof gc !== "function") { console.error("node runs without --expose-gc"); process.exit(1); }
  gc();
  console.log(`node loaded ${addon} with ${runtime[0]} and collects garbage`);
'
