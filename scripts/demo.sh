#!/usr/bin/env bash
# The main job: builds what is needed and walks through what each deliverable does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
echo "demo: nothing to show yet"
