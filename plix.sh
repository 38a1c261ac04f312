#!/usr/bin/env bash
# Installs what is missing, builds the application (only it and what it links, never the tests or the
# benchmarks), and starts it: with no argument on the example patcher, otherwise on the patchers named
# (names relative to the caller's folder are made full first).
# The package check and the configure step run only when something they depend on changed: the stamp
# build/.plix-setup.stamp is newer than the package database (any install or removal rewrites it) and than
# scripts/setup.sh, and the tree has been configured. Ninja re-runs the configure step by itself when a
# CMake file changes. PLIX_JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail

args=()
for a in "$@"; do
  if [[ "$a" != /* && "$a" != -* && -e "$a" ]]; then
    a="$PWD/$a"
  fi
  args+=("$a")
done
cd "$(dirname "$0")"

stamp=build/.plix-setup.stamp
dpkg_db=/var/lib/dpkg/status
fresh=1
if [ ! -f "$stamp" ] || [ ! -f build/build.ninja ] || [ ! -f build/CMakeCache.txt ] \
   || [ scripts/setup.sh -nt "$stamp" ] || { [ -e "$dpkg_db" ] && [ "$dpkg_db" -nt "$stamp" ]; }; then
  fresh=0
fi

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
if [ "$fresh" -eq 0 ]; then
  ./scripts/setup.sh
  # The same configuration test.sh gives the tree (line tables, batched compiling), so that the two share
  # one build and the application run here is the one the tests ran.
  cmake -S . -B build -G Ninja -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DPLIX_UNITY=ON >/dev/null
  # Touched after the packages were installed, so the database's own change does not outdate it.
  touch "$stamp"
fi
cmake --build build -j "${PLIX_JOBS:-$(nproc)}" --target plix-app

if [ ${#args[@]} -eq 0 ]; then
  args=("$PWD/examples/hello.plixpat")
fi
exec build/plix-app "${args[@]}"
