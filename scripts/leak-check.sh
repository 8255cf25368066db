#!/usr/bin/env bash
# Leak check: memory kept per call or per candidate, and memory lost.
#
#   scripts/leak-check.sh [SANITIZER_BUILD_DIR] [NATIVE_BUILD_DIR]
#
# (defaults build-asan and build, the directories of .ci/run and
# scripts/test.sh; each is configured and the needed targets are built.)
#
#  1. gaps_leak_test under AddressSanitizer with LeakSanitizer: 10,000
#     expression evaluations and 10,000 record reads of each family leave
#     the heap in use where it was, and nothing is unreachable at exit.
#  2. The sanitizer-built survey with LeakSanitizer: a survey at 10^20 in
#     one thread and on four worker threads, one over small numbers, and the
#     usage path, each with its exit status.
#  3. When valgrind is installed: the native survey under memcheck over
#     intervals of 1000 and of 4000 at 10^20.  Any memory error fails; the
#     heap still in use at exit (the run's GMP integers, which the program
#     never clears) must be the same for both lengths.  valgrind computes
#     long doubles in 64 bits, so no figure of these runs is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
ASAN_DIR=${1:-build-asan}
NATIVE_DIR=${2:-build}
fail=0
note() { printf '%-64s %s\n' "$1" "$2"; }

cmake -S . -B "$ASAN_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON >/dev/null
cmake --build "$ASAN_DIR" -j"$(nproc)" --target gaps_leak_test quorvel_tool >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

if "$ASAN_DIR/tests/gaps_leak_test" >"$log/unit" 2>&1; then
  note "10,000 evaluations and record reads (ASan+LSan)" ok
else
  note "10,000 evaluations and record reads (ASan+LSan)" FAIL; cat "$log/unit"; fail=1
fi

# survey NAME STATUS ARGS...: the sanitizer-built survey ends with STATUS
# and LeakSanitizer reports nothing.
survey() {
  local name=$1 want=$2 got=0
  shift 2
  env QUORVEL_THREADS="${THREADS:-1}" "$ASAN_DIR/quorvel" "$@" >"$log/out" 2>"$log/err" || got=$?
  if [[ $got -eq $want ]] && ! grep -q 'Sanitizer' "$log/err"; then
    note "$name (status $want)" ok
  else
    note "$name (status $want)" "FAIL: status $got"
    grep -A30 'Sanitizer' "$log/err" | head -40; fail=1
  fi
}
survey "survey 1e20 100000 (ASan+LSan)" 0 1e20 100000
THREADS=4 survey "survey 1e20 100000, 4 worker threads (ASan+LSan)" 0 1e20 100000
survey "survey 100000 (ASan+LSan)" 0 100000
survey "usage (ASan+LSan)" 1

if command -v valgrind >/dev/null; then
  cmake -S . -B "$NATIVE_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$NATIVE_DIR" -j"$(nproc)" --target quorvel_tool >/dev/null
  in_use=()
  for n in 1000 4000; do
    if valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=none \
         "$NATIVE_DIR/quorvel" 100000000000000000000 "$n" >/dev/null 2>"$log/vg$n"; then
      in_use+=("$(grep -o 'in use at exit: [0-9,]* bytes' "$log/vg$n" | tr -dc 0-9)")
      note "survey of an interval of $n at 10^20 under memcheck" "ok (${in_use[-1]} bytes in use at exit)"
    else
      note "survey of an interval of $n at 10^20 under memcheck" FAIL
      grep -v '^==[0-9]*== *\(by\|at\)' "$log/vg$n" | grep '^==' | head -20; fail=1
    fi
  done
  if [[ ${#in_use[@]} -eq 2 && "${in_use[0]}" != "${in_use[1]}" ]]; then
    note "heap at exit independent of the run's length" "FAIL: ${in_use[*]}"; fail=1
  elif [[ ${#in_use[@]} -eq 2 ]]; then
    note "heap at exit independent of the run's length" ok
  fi
else
  note "valgrind" "not installed: memcheck runs skipped"
fi
exit $fail
