#!/usr/bin/env bash
# Speed-up of the survey with worker threads: the same survey at 10^20 run
# with QUORVEL_THREADS = 1, 2, 4, 8 and 0 (every available core), one after
# the other in this one run, each time as the ratio of one worker's time.
#
#   scripts/bench-threads.sh [BINARY] [LENGTH]
#
# BINARY defaults to build/quorvel, LENGTH (the dN of "quorvel 1e20 dN") to
# 10000000, five million candidates.  Worker counts above the available cores
# are skipped.  Every run's summary (time masked) must equal the
# single-threaded one, or the script fails.  The machine's load is printed
# before and after: other work on the machine lowers the ratios, most of all
# with every core.
set -euo pipefail

BIN=${1:-build/quorvel}
LENGTH=${2:-10000000}
[[ -x "$BIN" ]] || { echo "bench-threads: no program $BIN" >&2; exit 1; }
CORES=$(nproc)
mask() { sed 's/T=[0-9]*\.[0-9][0-9][0-9] sec/T=# sec/'; }
now() { date +%s%N; }

echo "quorvel 1e20 $LENGTH on $CORES available cores"
echo "before: $(uptime)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

counts=()
for n in 1 2 4 8; do (( n <= CORES )) && counts+=("$n"); done
(( CORES != 1 && CORES != 2 && CORES != 4 && CORES != 8 )) && counts+=("$CORES")

printf '%8s %10s %9s %11s\n' workers seconds speed-up per-worker
t1=
for n in "${counts[@]}"; do
  threads=$n
  (( n == CORES && n > 8 )) && threads=0   # 0: one worker per available core
  start=$(now)
  QUORVEL_THREADS=$threads "$BIN" 1e20 "$LENGTH" >"$tmp/out.$n" 2>/dev/null
  end=$(now)
  ns=$((end - start))
  [[ -z "$t1" ]] && t1=$ns
  if ! cmp -s <(mask <"$tmp/out.$n") <(mask <"$tmp/out.1"); then
    echo "bench-threads: the summary with $n workers differs from one worker's" >&2
    exit 1
  fi
  awk -v n="$n" -v t="$ns" -v t1="$t1" \
    'BEGIN { s = t1 / t; printf "%8d %10.2f %9.2f %11.2f\n", n, t / 1e9, s, s / n }'
done
echo "after:  $(uptime)"
