#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: a second run takes about a second.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libepoxy-dev libstb-dev libbullet-dev libopenal-dev libenet-dev
  libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev libglm-dev libsqlite3-dev
  libxxhash-dev libspdlog-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libfuzzer-14-dev
  fonts-dejavu-core xvfb xauth sox iproute2 python3
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || true
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
