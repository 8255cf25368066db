#!/bin/sh
# scripts/bench-survey.sh [BENCH_SURVEY] [RUNS] - the survey step on one
# core, default and --fast, as multiples of the reference test alone on the
# same candidates: build/bench/bench_survey run RUNS times (default 3), each
# run's ratio the median of its alternating rounds, then the median and the
# range of the runs for each row, as the README's table shows them.
set -eu
BIN=${1:-build/bench/bench_survey}
RUNS=${2:-3}
TMP=$(mktemp)
trap 'rm -f "$TMP"' EXIT
i=0
while [ "$i" -lt "$RUNS" ]; do
  "$BIN" 2>/dev/null | grep '^| [0-9]' >> "$TMP"
  i=$((i + 1))
done
echo "| from | default / reference, median (range) | --fast / reference, median (range) | default / --fast, median |"
echo "|---|---:|---:|---:|"
for row in 1e9 1e20 2^256 1e300 2^2048; do
  awk -F'|' -v row="$row" '
    { gsub(/ /, "", $2) }
    $2 == row { n++; d[n] = $6 + 0; f[n] = $7 + 0; q[n] = ($6 + 0) / ($7 + 0) }
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      if (!n) exit
      lbl = row; sub(/^1e/, "10^", lbl)
      md = median(d, n); lo = d[1]; hi = d[n]
      mf = median(f, n); flo = f[1]; fhi = f[n]
      printf "| %s | %.2f (%.2f–%.2f) | %.2f (%.2f–%.2f) | %.2f |\n", lbl, md, lo, hi, mf, flo, fhi, median(q, n)
    }' "$TMP"
done
