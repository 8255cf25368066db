#!/usr/bin/env bash
# Builds the Python package as a user of pip does, with Debian's
# interpreter and build tools only (python3-build, python3-venv,
# python3-setuptools, pybind11-dev): the source distribution and the wheel
# (python3 -m build --no-isolation), then installs the wheel into a fresh
# virtual environment and runs the Python tests against that installed copy,
# from outside the source tree.  Also checks that pip install of the source
# tree itself gives an importable package.  JOBS: parallel compile jobs
# (default all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export JOBS=${JOBS:-$(nproc)}

echo "== python3 -m build --no-isolation"
"$python" -m build --no-isolation --outdir "$work/dist" . > "$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; exit 1; }
ls "$work/dist"
wheel=$(ls "$work/dist"/quorvel-*.whl)
# The wheel holds the package and nothing of the tree around it (no build/,
# no tests/): only quorvel/ and its metadata.
"$python" - "$wheel" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
tops = {n.split("/")[0] for n in names}
assert {t for t in tops if not t.endswith(".dist-info")} == {"quorvel"}, tops
for want in ("quorvel/__init__.py", "quorvel/plot.py", "quorvel/_quorvel.pyi", "quorvel/py.typed"):
    assert want in names, want
assert any(n.startswith("quorvel/_quorvel.") and n.endswith(".so") for n in names), names
assert any(n.endswith(".dist-info/LICENSE") for n in names), names
print("wheel holds:", len(names), "files")
PY

echo "== the wheel in a fresh virtual environment"
# The tests' own dependencies (pytest, gmpy2, numpy, matplotlib) are
# Debian's; the environment sees them through --system-site-packages, while
# quorvel itself comes from the wheel alone.
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-index --no-deps -q "$wheel"
cd "$work"
"$work/venv/bin/python" - "$work/venv" <<'PY'
import sys, quorvel
assert quorvel.__file__.startswith(sys.argv[1]), quorvel.__file__
print("imported", quorvel.__version__, "from", quorvel.__file__)
PY
QUORVEL_BIN=${QUORVEL_BIN:-$src/build/quorvel}
[ -x "$QUORVEL_BIN" ] || unset QUORVEL_BIN
QUORVEL_BIN=${QUORVEL_BIN:-} "$work/venv/bin/python" -m pytest -q -p no:cacheprovider \
  --rootdir="$work" "$src/tests/python"

echo "== pip install --no-build-isolation of the source tree"
"$python" -m venv "$work/plain"
(cd "$src" && "$work/plain/bin/pip" install -q --no-build-isolation --no-deps . > "$work/pip.log" 2>&1) ||
  { tail -n 40 "$work/pip.log"; exit 1; }
"$work/plain/bin/python" -c 'import quorvel; assert quorvel.bpsw(2**89 - 1); print("pip install . ok:", quorvel.__file__)'
