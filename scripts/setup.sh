#!/usr/bin/env bash
# Installs what the display needs to build, run and test on Debian 12 (as root), and any further
# packages named as arguments. Quick when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-httpserver-dev qcoro-qt6-dev
  librabbitmq-dev libzint-dev nlohmann-json3-dev libgmp-dev libsodium-dev libgtest-dev
  rabbitmq-server amqp-tools fonts-roboto fonts-paratype fonts-dejavu-core xvfb xauth
  qt6-qpa-plugins xdotool libfaketime libzbar-dev zbar-tools mold xserver-xephyr x11-xserver-utils x11-utils)

packages+=("$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
