#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

if [ ! -x build/plix-app ]; then
  echo "plix: the application is not there yet: only the kernel library and its tests are built so far." >&2
  exit 1
fi
exec build/plix-app "$@"
