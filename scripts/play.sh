#!/usr/bin/env bash
# Builds Brelk and the sample game when needed, then plays it: brelk runs in build/sample, the folder
# that holds the sample game's packs (it reads its data from its working directory).
#
#   bash scripts/setup.sh && bash scripts/play.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if ! cmake --build build --target brelk brelk_sample; then
  echo "play.sh: the program brelk or the sample game's packs could not be built" >&2
  exit 1
fi
cd build/sample
exec ../engine/brelk
