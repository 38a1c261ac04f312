#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application: with no argument on the example patcher,
# otherwise on the patchers named (names relative to the caller's folder are made full first).
set -euo pipefail

args=()
for a in "$@"; do
  if [[ "$a" != /* && "$a" != -* && -e "$a" ]]; then
    a="$PWD/$a"
  fi
  args+=("$a")
done
cd "$(dirname "$0")"

./scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

if [ ${#args[@]} -eq 0 ]; then
  args=("$PWD/examples/hello.plixpat")
fi
exec build/plix-app "${args[@]}"
