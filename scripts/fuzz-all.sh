#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 600) under AddressSanitizer and
# UndefinedBehaviorSanitizer, at most JOBS (default 3) at once, then writes
# their figures into the block of docs/reliability.md between the
# fuzz-figures marker comments.
#
#   scripts/fuzz-all.sh [SECONDS] [JOBS]
#
# Builds the targets with clang and libFuzzer in FUZZ_BUILD (default
# build-fuzz), runs each from its seed corpus fuzz/corpus/<name>/ into a
# working corpus of its own, and keeps logs, working corpora and findings in
# FUZZ_OUT (default FUZZ_BUILD/runs/<UTC time>).  The merge harness
# tests/merge_fuzz.py takes one of the JOBS slots, with the survey program of
# a plain build (QUORVEL_BUILD, default build) making its part files.
# Every job is one process: the expression and record targets run in fork
# mode with one child, so that an input that honestly asks for minutes or
# gigabytes is recorded and fuzzing goes on.
#
# Exit status 0 when every target ran clean (timeouts and out-of-memory
# inputs of the fork-mode targets are listed, not counted as faults), 1
# otherwise; the table is written either way.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-600}
JOBS=${2:-3}
BUILD=$(realpath -m "${FUZZ_BUILD:-build-fuzz}")
PLAIN=$(realpath -m "${QUORVEL_BUILD:-build}")
STAMP=$(date -u +%Y%m%dT%H%M%SZ)
OUT=$(realpath -m "${FUZZ_OUT:-$BUILD/runs/$STAMP}")
DOC=docs/reliability.md
# The commit the targets are built from, taken before the long runs.
COMMIT=$(git rev-parse --short HEAD)
[ -n "$(git status --porcelain -- ':!docs/reliability.md')" ] && COMMIT="$COMMIT with local changes"

# Targets whose inputs may ask for unbounded work, and their extra flags.
fork_flags() {
  case "$1" in
    fuzz_expr|fuzz_gaps|fuzz_cli) echo "-fork=1 -ignore_timeouts=1 -ignore_ooms=1 -max_len=4096" ;;
    *) echo "" ;;
  esac
}

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_LIBFUZZER=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_TESTS=OFF \
  -DQUORVEL_EXAMPLES=OFF >/dev/null
TARGETS=()
for f in fuzz/fuzz_*.cpp; do TARGETS+=("$(basename "$f" .cpp)"); done
cmake --build "$BUILD" -j6 --target "${TARGETS[@]}" >/dev/null
cmake -S . -B "$PLAIN" >/dev/null
cmake --build "$PLAIN" -j6 --target quorvel_tool >/dev/null

mkdir -p "$OUT"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# 1234567 -> 1,234,567
commas() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }

run_target() {
  local name=$1 dir="$OUT/$1"
  # Absolute paths: fuzz_xopen works in a directory tree of its own.
  local seeds="$PWD/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$dir/corpus" "$dir/findings"
  # shellcheck disable=SC2046
  "$BUILD/fuzz/$name" $(fork_flags "$name") -max_total_time="$SECONDS_EACH" \
    -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" "$seeds" >"$dir/log" 2>&1 || true
}

run_merge() {
  local dir="$OUT/merge_fuzz"
  mkdir -p "$dir"
  python3 tests/merge_fuzz.py --quorvel "$PLAIN/quorvel" --seconds "$SECONDS_EACH" \
    --findings "$dir/findings" >"$dir/log" 2>&1 || true
}

# The fork-mode targets first: they are the slowest to wind down.
ORDER=()
for t in "${TARGETS[@]}"; do [ -n "$(fork_flags "$t")" ] && ORDER+=("$t"); done
ORDER+=(merge_fuzz)
for t in "${TARGETS[@]}"; do [ -z "$(fork_flags "$t")" ] && ORDER+=("$t"); done

running=0
for job in "${ORDER[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
  echo "$(date -u +%H:%M:%S) start $job" >&2
  if [ "$job" = merge_fuzz ]; then run_merge & else run_target "$job" & fi
  running=$((running + 1))
done
wait

# One table row per job, from its log: executions, coverage and findings.
faults=0
rows=$(mktemp)
for job in "${ORDER[@]}"; do
  dir="$OUT/$job"
  if [ "$job" = merge_fuzz ]; then
    line=$(grep -E '^merge_fuzz: ' "$dir/log" | tail -1) || true
    execs=$(sed -nE 's/.* ([0-9]+) cases.*/\1/p' <<<"$line")
    cov=$(sed -nE 's/.* ([0-9]+\/[0-9]+) lines.*/\1/p' <<<"$line")
    bad=$(sed -nE 's/.* ([0-9]+) faults.*/\1/p' <<<"$line")
    if [ -z "$line" ]; then result="did not finish (see its log)"; faults=1
    elif [ "$bad" = 0 ]; then result="clean"
    else result="$bad faults (inputs in findings/)"; faults=1; fi
    printf '| `tests/merge_fuzz.py` (`quorvel-merge`) | %s | %s lines of quorvel-merge | %s |\n' \
      "$(commas "${execs:-0}")" "${cov:-?}" "$result" >>"$rows"
    continue
  fi
  log="$dir/log"
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1) || true
  # Fork mode prints no final stats: its last status line counts every child.
  [ -z "$execs" ] && { execs=$(sed -nE 's/^#([0-9]+):? .*cov: .*/\1/p' "$log" | tail -1) || true; }
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 |
        sed -E 's/cov: ([0-9]+) ft: ([0-9]+)/\1 \/ \2/') || true
  crashes=$(find "$dir/findings" -name 'crash-*' -o -name 'leak-*' -o -name 'deadly-*' | wc -l)
  timeouts=$(find "$dir/findings" -name 'timeout-*' | wc -l)
  ooms=$(find "$dir/findings" -name 'oom-*' | wc -l)
  sanitizer=$(grep -cE '^==[0-9]+==ERROR|runtime error:' "$log" || true)
  mode=""
  [ -n "$(fork_flags "$job")" ] && mode=" (fork mode)"
  if [ "$crashes" -gt 0 ] || { [ -z "$mode" ] && [ "$sanitizer" -gt 0 ]; }; then
    result="$crashes crash input(s) in findings/; see the log"
    faults=1
  elif [ "$timeouts" -gt 0 ] || [ "$ooms" -gt 0 ]; then
    result="no crash; $timeouts timeout(s), $ooms out-of-memory"
  else
    result="clean"
  fi
  printf '| `%s`%s | %s | %s | %s |\n' "$job" "$mode" "$(commas "${execs:-0}")" \
    "${cov:-?}" "$result" >>"$rows"
done

machine="$(nproc)-core $(sed -nE 's/^model name\s*:\s*//p' /proc/cpuinfo | head -1)"
compiler=$(clang --version | head -1)
block=$(mktemp)
{
  echo "<!-- fuzz-figures:begin (written by scripts/fuzz-all.sh; edits are lost) -->"
  echo "Figures of \`scripts/fuzz-all.sh $SECONDS_EACH $JOBS\`, run $(date -u '+%d %B %Y, %H:%M UTC')"
  echo "at commit $COMMIT on a $machine shared with other work; $compiler,"
  echo "ASan+UBSan, RelWithDebInfo; each target for $SECONDS_EACH s, $JOBS at once, with"
  echo "\`-timeout=10 -rss_limit_mb=4096\`. Coverage is libFuzzer's final \`cov\`"
  echo "(edges) / \`ft\` (features); for the merge harness the lines of"
  echo "\`scripts/quorvel-merge\` its cases reached."
  echo
  echo "| Target | Executions | Coverage (cov / ft) | Result |"
  echo "|---|---:|---:|---|"
  cat "$rows"
  echo "<!-- fuzz-figures:end -->"
} >"$block"
python3 - "$DOC" "$block" <<'EOF'
import re, sys
doc, block = sys.argv[1], open(sys.argv[2]).read()
text = open(doc).read()
pattern = re.compile(r"<!-- fuzz-figures:begin.*?<!-- fuzz-figures:end -->\n", re.S)
if not pattern.search(text):
    sys.exit("fuzz-all.sh: no fuzz-figures markers in %s" % doc)
open(doc, "w").write(pattern.sub(lambda m: block, text, count=1))
EOF
rm -f "$rows" "$block"
echo "figures written to $DOC; logs, corpora and findings in $OUT" >&2
exit "$faults"
