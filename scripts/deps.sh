#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed (dosbox
# runs the DOS programs the setup program starts, and their tests; tmux, xterm and
# xvfb are the real terminals the terminal tests type into and read back, and
# ncurses-term the descriptions of the terminal types they pose as):
# installs them when run as root, otherwise prints the exact command and fails.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libncurses-dev libchafa-dev libglib2.0-dev libpng-dev
          libgif-dev libgtest-dev libxxhash-dev tmux xterm xvfb dosbox ncurses-term)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  # The lists first: on a fresh machine apt-get knows no package until they are read.
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
