#!/usr/bin/env bash
# Installs quorvel into a scratch prefix and uses the installed Python
# package as a user would: imported from the prefix's site directory (not
# from the build tree), the tests and the evaluator called, a fatal error
# caught, and python3 -m quorvel.plot run on a summary.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_PYTHON=ON \
  -DQUORVEL_TESTS=OFF -DQUORVEL_FUZZ=OFF -DQUORVEL_EXAMPLES=OFF >/dev/null
cmake --build "$work/build" -j"$jobs" >/dev/null 2>&1
cmake --install "$work/build" --prefix "$prefix" >/dev/null
python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' "$work/build/CMakeCache.txt")
site=$(sed -n 's/^QUORVEL_PYTHON_INSTALL_DIR:[A-Z]*=//p' "$work/build/CMakeCache.txt")

echo "== import from $prefix/$site"
cd "$work"
PYTHONPATH="$prefix/$site" "$python" - "$prefix" <<'PY'
import sys
import quorvel
assert quorvel.__file__.startswith(sys.argv[1]), quorvel.__file__
assert quorvel.bpsw(2**127 - 1, strong=True) and not quorvel.bpsw(3215031751)
assert quorvel.eval_expr("2^89-1") == 2**89 - 1
assert len(quorvel.primes(0, 10**6)) == 78498
assert quorvel.survey(0, 10**4)["tallies"]["fermat2"] == 22
try:
    quorvel.zeta(1.0)
    raise SystemExit("zeta(1.0) did not raise")
except quorvel.QuorvelError as e:
    print("caught:", e)
print("ok:", quorvel.__file__)
PY

echo "== python3 -m quorvel.plot"
PYTHONPATH="$prefix/$site" "$python" -m quorvel.plot "$src/tests/data/python_plot_decades.json" -o "$work/decades.png"
file "$work/decades.png" 2>/dev/null || ls -l "$work/decades.png"
