#!/usr/bin/env bash
# Builds quorvel (installing what is missing) and runs a survey with the
# arguments given, for example: scripts/survey.sh 1e20 100000
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorvel_tool >/dev/null
exec build/quorvel "$@"
