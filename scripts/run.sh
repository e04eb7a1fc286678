#!/usr/bin/env bash
# Sets up, builds and starts the game; extra arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORIL_BUILD:-$root/build}
"$root/scripts/setup.sh" >&2
exec "$build/vantoril" "$@"
