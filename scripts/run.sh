#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests or the
# benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TAVELIN_TARGET=tavelin bash scripts/build.sh
exec ./build/app/tavelin "$@"
