#!/usr/bin/env bash
# Counts and times of quorvel-psp2: the base-2 pseudoprimes below 10^k for
# k = 8 .. KMAX against A055550's published counts, then the time of windows
# of two fixed widths at 10^12, 10^15, 10^18 and 2^64 (the cost per unit of
# interval as the numbers grow).  Prints Markdown tables for
# docs/enumerate-figures.md.
#
#   scripts/psp2-counts.sh [BINARY] [THREADS] [KMAX] [WIDTH] [POINTS]
#
# BINARY defaults to build/quorvel-psp2, THREADS to 8, KMAX to 11 (12 takes
# most of an hour of 8 cores), WIDTH to 10^8 (the windows are WIDTH and 10
# WIDTH) at the POINTS "10^12 10^15 10^18 2^64"; KMAX 0 skips the counts,
# WIDTH 0 the windows.  A count that
# differs from A055550 fails the script.  The machine's core count and load
# are printed: other work on a shared machine lengthens the times.
set -euo pipefail

BIN=${1:-build/quorvel-psp2}
THREADS=${2:-8}
KMAX=${3:-11}
WIDTH=${4:-100000000}
POINTS=${5:-10^12 10^15 10^18 2^64}
[[ -x "$BIN" ]] || { echo "psp2-counts: no program $BIN" >&2; exit 1; }
CORES=$(nproc)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
field() { /usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])" "$@"; }

# A055550: the base-2 pseudoprimes below 10^k, k = 8 .. 12.
declare -A PUBLISHED=([8]=2057 [9]=5597 [10]=14884 [11]=38975 [12]=101629)

echo "$BIN, $THREADS threads, $CORES cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
if (( KMAX >= 8 )); then
  echo "| x | count below x | A055550 | seconds | threads | cores |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: |"
  for (( k = 8; k <= KMAX; ++k )); do
    "$BIN" --threads="$THREADS" --out=/dev/null --json="$tmp/c.json" 0 "1$(printf '0%.0s' $(seq $k))"
    count=$(field "$tmp/c.json" count)
    secs=$(field "$tmp/c.json" seconds)
    printf '| 10^%d | %s | %s | %.1f | %d | %d |\n' "$k" "$count" "${PUBLISHED[$k]}" "$secs" "$THREADS" "$CORES"
    [[ "$count" == "${PUBLISHED[$k]}" ]] || { echo "psp2-counts: 10^$k gives $count" >&2; exit 1; }
  done
  echo
fi
if (( WIDTH > 0 )); then
  # Each window at WIDTH and at 10 WIDTH: the difference is the cost of the
  # interval itself, without the table of primes made once per run.
  echo "| at | seconds for [at, at + $WIDTH] | seconds for [at, at + 10 x $WIDTH] | pseudoprimes in the latter | seconds per 10^9 beyond the first window | threads |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: |"
  for at in $POINTS; do
    lb=$(/usr/bin/python3 -c "print(${at/^/**})")
    secs=()
    for w in "$WIDTH" "$(( 10 * WIDTH ))"; do
      "$BIN" --threads="$THREADS" --out=/dev/null --json="$tmp/w.json" "$lb" "$(/usr/bin/python3 -c "print($lb + $w)")"
      secs+=("$(field "$tmp/w.json" seconds)")
    done
    count=$(field "$tmp/w.json" count)
    per=$(/usr/bin/python3 -c "print('%.1f' % ((${secs[1]} - ${secs[0]}) * 1e9 / (9 * $WIDTH)))")
    printf '| %s | %.1f | %.1f | %s | %s | %d |\n' "$at" "${secs[0]}" "${secs[1]}" "$count" "$per" "$THREADS"
  done
  echo
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
