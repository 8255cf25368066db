#!/bin/sh
# How long the survey spends on one candidate at large sizes: the time of
# `quorvel --quiet 10^K 2*C` (C odd candidates above 10^K) divided by C, for
# each K given (default 1000 3000 10000).  A signal ends a run only between
# candidates, so this is how long SIGINT can wait.
#   scripts/candidate-cost.sh [BINARY] [K...]
Q=${1:-build/quorvel}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 1000 3000 10000
printf '%8s %10s %14s\n' digits candidates "s/candidate"
for k in "$@"; do
  c=$(( k >= 10000 ? 2 : 10 ))
  t0=$(date +%s.%N)
  "$Q" --quiet "10^$k" $((2 * c)) >/dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$k $c $t0 $t1" | awk '{ printf "%8d %10d %14.2f\n", $1 + 1, $2, ($4 - $3) / $2 }'
done
