#!/usr/bin/env bash
# Builds Brelk and runs every test: window, GL and audio tests run for real under a virtual
# X server with Mesa's software OpenGL and SDL's dummy audio driver. Then the tests that need no
# display run again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   BRELK_SANITIZE=0  skips the sanitizer pass
#   BRELK_FUZZ=0      skips the bounded fuzz runs (they need clang)
#   BRELK_FUZZ_SECONDS  run time of each fuzz target (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"

echo "== tests"
# -noreset: by default Xvfb resets whenever its last client leaves, and drops a client that is
# connecting at that moment. With many short test processes that happens now and then; SDL then
# quietly falls back from X11 to its off-screen driver and the test fails for no fault of its own.
# SDL_VIDEODRIVER=x11 turns any such lost connection into a plain "x11 not available" instead.
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build --output-on-failure -j "$JOBS"

if [ "${BRELK_SANITIZE:-1}" != "0" ]; then
  echo "== sanitizer build (ASan + UBSan), tests without a display"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRELK_SANITIZE=ON -DBRELK_BUILD_BENCH=OFF
  cmake --build build-asan -j "$JOBS"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE gl
fi

if [ "${BRELK_FUZZ:-1}" != "0" ] && command -v clang++ >/dev/null 2>&1; then
  if [ -n "$(find tests/fuzz -name '*.cpp' -print -quit)" ]; then
    echo "== fuzz targets (clang, bounded runs)"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBRELK_BUILD_FUZZ=ON -DBRELK_BUILD_TESTS=ON -DBRELK_BUILD_BENCH=OFF \
      -DBRELK_FUZZ_SECONDS="${BRELK_FUZZ_SECONDS:-25}"
    cmake --build build-fuzz -j "$JOBS" --target brelk_fuzz_all
    ctest --test-dir build-fuzz --output-on-failure -j "$JOBS" -L fuzz
  fi
fi
