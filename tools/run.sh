#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEK_TESTS=OFF -DVEK_BENCH=OFF >/dev/null
cmake --build build/release --target delmaro
exec build/release/delmaro "$@"
