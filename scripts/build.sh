#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info). Extra
# arguments go to the configuration; TAVELIN_TARGET names one target to
# build instead of all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
cmake --build build --parallel "$(nproc)" ${TAVELIN_TARGET:+--target "$TAVELIN_TARGET"}
