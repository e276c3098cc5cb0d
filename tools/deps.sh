#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, when it is missing.
set -euo pipefail
need=()
pkgs=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev
      libbenchmark-dev libvterm-dev libasound2-dev tmux telnet socat unzip zip
      lhasa arj unar ansilove libpng-dev python3 procps)
# ARC and PAK unpack with arc, 7z archives with 7z; the archive tests make
# their LZH archives with jlha
pkgs+=(arc p7zip-full jlha-utils)
# the telnet gallery's test starts the door with systemd-socket-activate
pkgs+=(systemd)
# the manual pages and the Debian package (cpack -G DEB, checked by lintian)
pkgs+=(dpkg-dev file groff-base man-db lintian)
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
