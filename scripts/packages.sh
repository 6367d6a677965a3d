#!/usr/bin/env bash
# Installs the Debian packages Kelvory needs to build and run; with --test, also what the
# tests use; with --bench, what the tests and the benchmarks use.
# Packages already present are skipped, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-image-formats-plugins
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libjpeg-dev
  ffmpeg fonts-dejavu-core
)
# The benchmarks compare with cjpeg and djpeg and watch windows on Xvfb through xcb; they are
# run by hand, not by the tests. The player's benchmark plays beside mpv (ffplay comes with
# ffmpeg), its sound going to a PulseAudio server of its own (the tests' sound server packages).
bench_packages=(
  libjpeg-turbo-progs libxcb1-dev mpv
)
test_packages=(
  libgtest-dev dbus chromium xvfb x11-utils
  # the Qt platform header through which the tests give the offscreen screen a size
  qt6-base-private-dev
  # a FAT disk for the export onto a disk that folds the case of names: made with mkfs.vfat,
  # mounted by the kernel or, where it has no FAT, through FUSE
  dosfstools fusefat
  # the sound server with a null output that the tests play to
  pulseaudio pulseaudio-utils
  # a read-only disk whose names may be longer than ext4 takes: made with mksquashfs
  squashfs-tools
  # the layout check and the fuzzer
  clang libclang-rt-14-dev clang-format
)

case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  --bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "These packages are missing; run this script as root to install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
