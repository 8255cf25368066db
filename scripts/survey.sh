#!/usr/bin/env bash
# Builds quorvel (installing what is missing) and runs a survey with the
# arguments given, for example: scripts/survey.sh 1e20 100000
# The survey runs in the caller's directory, so --list=FILE and the other
# output files land there.  JOBS: parallel compile jobs (default all cores).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
(
  cd "$repo"
  scripts/setup.sh build
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
  cmake --build build -j"$jobs" --target quorvel_tool >/dev/null
)
exec "$repo/build/quorvel" "$@"
