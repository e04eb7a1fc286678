#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTORIL_BUILD:-$root/build}
"$root/scripts/setup.sh"
cd "$build"
ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
