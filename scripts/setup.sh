#!/usr/bin/env bash
# Installs every Debian package the build, tests and benchmarks need (python3 runs the layer check and the
# generators' checks, which the suites run and which never skip; xdotool drives the thread-sanitized
# application by hand, scripts/random_input.sh).
# Idempotent: packages already present are left alone; apt runs only when something is missing.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config git patch python3
  clang libclang-rt-dev lld
  juce-modules-source
  libpcre2-dev libexpat1-dev libssl-dev zlib1g-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  libsqlite3-dev libyaml-dev libpng-dev libjpeg-dev libmimalloc-dev
  xvfb xauth openbox x11-utils libxtst-dev libxfixes-dev gdb xdotool
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxdamage-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev
  libjack-jackd2-dev jackd2 alsa-utils
  libdbus-1-dev libmicrohttpd-dev
  libflac-dev libvorbis-dev libogg-dev
  libwebkit2gtk-4.0-dev libgtk-3-dev
  fonts-dejavu-core
  fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
