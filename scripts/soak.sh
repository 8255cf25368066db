#!/usr/bin/env bash
# Long run: a survey of about an hour at 10^20, watched for memory growth and
# checked against a reference.
#
#   scripts/soak.sh [BINARY] [OUTDIR]
#
# Start it detached, for example
#   setsid nohup scripts/soak.sh build/quorvel /tmp/soak >/tmp/soak.out 2>&1 &
# and read OUTDIR/result when it is done (OUTDIR/progress.log meanwhile).
#
# What it does:
#  1. copies BINARY into OUTDIR, so that a rebuild during the run changes
#     neither the soak nor its reference, and notes the commit it came from;
#  2. measures the rate with a short survey at 10^20 and sizes the length L
#     for SOAK_SECONDS (default 3900, a little over an hour);
#  3. runs "quorvel 100000000000000000000 L" (the interval [10^20, 10^20 + L])
#     in the background and samples VmRSS and VmHWM from /proc/PID/status
#     every SOAK_SAMPLE seconds (default 60) into OUTDIR/memory.log;
#  4. when it ends, runs the same interval again as SOAK_PARTS (default 8)
#     disjoint closed parts in parallel with the same binary: the sum of
#     their prime counts and of each pseudoprime tally must equal the long
#     run's figures;
#  5. checks that the long run ended with status 0 and that its final VmRSS
#     lies within max(2 %, 1024 kB) of the VmRSS sampled after the first
#     SOAK_WARMUP seconds (default 180), once the run's working set exists.
# OUTDIR/result holds PASS or FAIL with the figures; the exit status is 0
# for PASS.  SOAK_LENGTH fixes L and skips the rate measurement.
set -uo pipefail

BIN=${1:-build/quorvel}
OUT=${2:-/tmp/soak}
SECONDS_WANTED=${SOAK_SECONDS:-3900}
SAMPLE=${SOAK_SAMPLE:-60}
WARMUP=${SOAK_WARMUP:-180}
PARTS=${SOAK_PARTS:-8}
LB=100000000000000000000   # 10^20, in integer notation so GMP reads it exactly

here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$OUT"
cp "$BIN" "$OUT/quorvel" || { echo "soak: no binary $BIN" >&2; exit 1; }
Q="$OUT/quorvel"
log() { echo "$(date -u +%FT%TZ) $*" | tee -a "$OUT/progress.log"; }
: >"$OUT/progress.log"

{
  echo "binary: $BIN ($(sha256sum "$Q" | cut -c1-16))"
  echo "commit: $(git -C "$here" rev-parse HEAD 2>/dev/null)"
  echo "uncommitted in driver/ primality/ numerics/ util/:" \
       "$(git -C "$here" status --short -- driver primality numerics util 2>/dev/null | wc -l) files"
  echo "host: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$OUT/info"
cat "$OUT/info" | tee -a "$OUT/progress.log"

# The figures of a summary on one line: Pix and the seven tallies.
figures() {
  local pix tallies
  pix=$(grep -o 'Pix=[0-9]*' "$1" | tail -1 | cut -d= -f2)
  tallies=$(grep -E '^ *[A-Za-z ()0-9-]+: [0-9]+$' "$1" | awk -F': ' '{printf "%s ", $2}')
  echo "$pix $tallies"
}

if [[ -n "${SOAK_LENGTH:-}" ]]; then
  L=$SOAK_LENGTH
else
  probe=400000
  t0=$(date +%s.%N)
  "$Q" "$LB" "$probe" >/dev/null 2>&1
  t1=$(date +%s.%N)
  L=$(awk -v p=$probe -v a="$t0" -v b="$t1" -v s="$SECONDS_WANTED" \
        'BEGIN { printf "%d", p / (b - a) * s }')
  log "rate: $probe in $(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.2f", b-a}') s"
fi
L=$(( L / (2 * PARTS) * (2 * PARTS) ))   # the parts get even lengths
echo "length: $L" >>"$OUT/info"
log "soak: $Q $LB $L"

start=$(date +%s)
"$Q" "$LB" "$L" >"$OUT/soak.stdout" 2>"$OUT/soak.stderr" &
pid=$!
echo "pid: $pid" >>"$OUT/info"
echo "# seconds VmRSS_kB VmHWM_kB" >"$OUT/memory.log"
base_rss=""
while kill -0 "$pid" 2>/dev/null; do
  sleep "$SAMPLE" &
  wait $! 2>/dev/null
  [[ -r /proc/$pid/status ]] || break
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [[ -n "$rss" ]] || break
  el=$(( $(date +%s) - start ))
  echo "$el $rss $hwm" >>"$OUT/memory.log"
  if [[ -z "$base_rss" && $el -ge $WARMUP ]]; then base_rss=$rss; fi
  last_rss=$rss
  last_hwm=$hwm
done
wait "$pid"
status=$?
elapsed=$(( $(date +%s) - start ))
log "soak ended: status $status after $elapsed s"

# The reference: the same closed interval in PARTS disjoint closed parts.
step=$(( L / PARTS ))
pids=()
for ((i = 0; i < PARTS; i++)); do
  lo=$(echo "$LB + $i * $step" | bc)
  if (( i == PARTS - 1 )); then hi=$(echo "$LB + $L" | bc); else hi=$(echo "$lo + $step - 1" | bc); fi
  "$Q" "$lo" "$hi" >"$OUT/ref$i.stdout" 2>/dev/null &
  pids+=($!)
done
ref_ok=1
for p in "${pids[@]}"; do wait "$p" || ref_ok=0; done
ref=$(for ((i = 0; i < PARTS; i++)); do figures "$OUT/ref$i.stdout"; echo; done |
      awk 'NF { for (j = 1; j <= NF; j++) s[j] += $j; n = NF }
           END { for (j = 1; j <= n; j++) printf "%d ", s[j] }')
got=$(figures "$OUT/soak.stdout")
log "reference finished after $(( $(date +%s) - start - elapsed )) s"

verdict=PASS
why=()
[[ $status -eq 0 ]] || { verdict=FAIL; why+=("exit status $status"); }
[[ $ref_ok -eq 1 ]] || { verdict=FAIL; why+=("a reference part failed"); }
[[ "$(echo $got)" == "$(echo $ref)" && -n "$(echo $got)" ]] ||
  { verdict=FAIL; why+=("figures differ"); }
if [[ -n "$base_rss" && -n "${last_rss:-}" ]]; then
  margin=$(( base_rss / 50 > 1024 ? base_rss / 50 : 1024 ))
  (( last_rss <= base_rss + margin )) ||
    { verdict=FAIL; why+=("VmRSS grew from $base_rss to $last_rss kB"); }
else
  verdict=FAIL; why+=("too few memory samples (run shorter than the warm-up)")
fi

{
  echo "$verdict ${why[*]:-}"
  cat "$OUT/info"
  echo "elapsed: $elapsed s, rate $(awk -v l="$L" -v e="$elapsed" 'BEGIN{printf "%.0f", l/e}') integers/s"
  echo "summary: $(head -c 300 "$OUT/soak.stdout" | tr '\n' ' ' | tr -s ' ')"
  echo "figures (Pix, 7 tallies): long run  $(echo $got)"
  echo "figures (Pix, 7 tallies): $PARTS parts $(echo $ref)"
  echo "VmRSS: after warm-up ${base_rss:-?} kB, final ${last_rss:-?} kB; VmHWM final ${last_hwm:-?} kB"
  echo "memory samples: $(( $(wc -l <"$OUT/memory.log") - 1 )) in $OUT/memory.log"
} >"$OUT/result"
cat "$OUT/result" | tee -a "$OUT/progress.log"
[[ $verdict == PASS ]]
