#!/usr/bin/env bash
# Builds Brelk and runs every test: window, GL and audio tests run for real under a virtual
# X server with Mesa's software OpenGL and SDL's dummy audio driver. Then the tests that need no
# display run again in a clang build with AddressSanitizer and UndefinedBehaviorSanitizer, together
# with bounded runs of the libFuzzer targets.
#
#   BRELK_SANITIZE=0  skips the sanitizer pass (and the fuzz runs)
#   BRELK_FUZZ=0      skips the bounded fuzz runs
#   BRELK_FUZZ_SECONDS  run time of each fuzz target (default 20)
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

# One clang build serves the sanitizer pass and the fuzz targets: every library is built with
# AddressSanitizer, UndefinedBehaviorSanitizer (and LeakSanitizer) and the fuzzer's coverage, the tests
# that need no display run in it, and so do the bounded fuzz runs (label "fuzz").
if [ "${BRELK_SANITIZE:-1}" != "0" ]; then
  fuzz=ON
  if [ "${BRELK_FUZZ:-1}" = "0" ]; then fuzz=OFF; fi
  if command -v clang++ >/dev/null 2>&1; then
    echo "== sanitizer build (clang: ASan + UBSan, fuzz targets ${fuzz}), tests without a display"
    export CC=clang CXX=clang++
  else
    echo "== sanitizer build (ASan + UBSan; no clang, so no fuzz targets), tests without a display"
    fuzz=OFF
  fi
  # The display tests do not run in this pass, so they are not built for it; each test program runs
  # all its cases in one process (tests/RunAllCases.sh). The pass is a unity build (several sources
  # compiled as one), which the instrumented code makes far quicker; the build above keeps every
  # source on its own, as a developer builds, so both ways stay compiling.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELK_SANITIZE=ON \
    -DCMAKE_UNITY_BUILD=ON \
    -DBRELK_BUILD_BENCH=OFF -DBRELK_BUILD_GL_TESTS=OFF -DBRELK_BUILD_FUZZ="$fuzz" \
    -DBRELK_FUZZ_SECONDS="${BRELK_FUZZ_SECONDS:-20}"
  cmake --build build-asan -j "$JOBS"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE gl
fi
