#!/usr/bin/env bash
# Installs what building and testing quorvel needs, when it is missing
# (Debian; as root or with sudo available).  "scripts/setup.sh build"
# installs only what building the program and the library needs.  Without
# root or sudo it prints the Debian packages missing and exits with status
# 1 (status 0 when nothing is missing).
set -euo pipefail
mode=${1:-all}
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/gmp.h ] || [ -f /usr/include/x86_64-linux-gnu/gmp.h ] || need+=(libgmp-dev)
# The survey's JSON summary and checkpoint.
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
if [ "$mode" != build ]; then
  [ -d /usr/include/gtest ] || need+=(libgtest-dev)
  # The Python module (python/), its tests, plots and benchmark, for Debian's
  # interpreter.
  [ -f /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
  [ -x /usr/bin/python3-config ] || need+=(python3-dev)
  # The wheel and its check in a fresh virtual environment
  # (scripts/check-wheel.sh): python3 -m build, setuptools and wheel, venv
  # with pip.  jsonschema: the check of docs/quorvel-summary.schema.json.
  for m in pytest:python3-pytest gmpy2:python3-gmpy2 numpy:python3-numpy matplotlib:python3-matplotlib \
           build:python3-build setuptools:python3-setuptools wheel:python3-wheel ensurepip:python3-venv \
           pip:python3-pip jsonschema:python3-jsonschema; do
    /usr/bin/python3 -c "import ${m%%:*}" 2>/dev/null || need+=("${m#*:}")
  done
  # For the split-run-merge test, the install check and its manual page, and
  # the leak check.
  command -v parallel >/dev/null || need+=(parallel)
  command -v python3 >/dev/null || need+=(python3)
  command -v pkg-config >/dev/null || need+=(pkg-config)
  command -v man >/dev/null || need+=(man-db)
  command -v valgrind >/dev/null || need+=(valgrind)
  # The accuracy check of the docs (mpmath) and the decimal-comma locale
  # that the numerics tests build with localedef.
  /usr/bin/python3 -c 'import mpmath' 2>/dev/null || need+=(python3-mpmath)
  [ -f /usr/share/i18n/locales/de_DE ] || need+=(locales)
fi
if [ "${#need[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "scripts/setup.sh: these Debian packages are missing; install them as root:" >&2
      echo "  apt-get install ${need[*]}" >&2
      exit 1
    fi
    SUDO=sudo
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
