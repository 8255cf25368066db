#!/usr/bin/env bash
# Installs quorvel into a scratch prefix, then builds and runs programs
# against the installed copy as users do: the consumer programs and a shared
# object through the CMake package, the consumer through pkg-config, and the
# examples; shows the manual page.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_FUZZ=OFF -DQUORVEL_EXAMPLES=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" --prefix "$prefix" >/dev/null

echo "== consumer programs and a shared object through find_package(quorvel)"
cmake -S consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
# The programs with names of their own, and the shared object (linked from
# the installed, position-independent archive) loaded by Python's ctypes.
(cd "$work/consumer" && ctest --output-on-failure)

echo "== consumer through pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig"
g++ -std=c++17 consumer/consumer.cpp -o "$work/consumer_pc" \
  $(pkg-config --cflags quorvel) $(pkg-config --static --libs quorvel)
"$work/consumer_pc"

echo "== examples against the installed library"
cmake -S examples -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/examples" >/dev/null
(cd "$work/examples" && ctest --output-on-failure)

echo "== manual page"
MANPAGER=cat man -l "$prefix/share/man/man1/quorvel.1" | head -n 5
"$prefix/bin/quorvel" 100

echo "== license and bash completion"
cmp LICENSE "$prefix/share/doc/quorvel/LICENSE"
grep -x 'License: MIT' "$(find "$prefix" -name quorvel.pc)"
mkdir "$work/license"
cat > "$work/license/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(license_check CXX)
find_package(quorvel REQUIRED)
message(STATUS "license: ${quorvel_LICENSE}")
CMAKE
cmake -S "$work/license" -B "$work/license/build" -DCMAKE_PREFIX_PATH="$prefix" | grep -x -- '-- license: MIT'
bash -c "source '$prefix/share/bash-completion/completions/quorvel' && complete -p quorvel"
"$prefix/bin/quorvel" --version | grep -x 'License: MIT (the file LICENSE)'

echo "== the installed cluster scripts: split, run, merge, status, their manual pages"
(
  cd "$work"
  export PATH="$prefix/bin:$PATH"
  quorvel-split --version
  quorvel-merge --version
  quorvel-slurm.sh --version
  quorvel-split --help >/dev/null && quorvel-merge --help >/dev/null && quorvel-slurm.sh --help >/dev/null
  quorvel-split --list 3 0 30000 > plan
  bash plan
  SLURM_ARRAY_TASK_ID=2 quorvel-slurm.sh plan   # a task runs its line again: it starts afresh
  quorvel-merge --status plan
  quorvel-merge --list=merged.list --json=merged.json plan | tail -n 8
  diff <(quorvel-merge plan | sed 's/T=[0-9.]* sec//') <(quorvel --quiet 0 30000 2>/dev/null | sed 's/T=[0-9.]* sec//') &&
    echo "the merge equals one run"
  for page in quorvel-split quorvel-merge; do
    MANPAGER=cat man -l "$prefix/share/man/man1/$page.1" | head -n 3
  done
)
