#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: once as
# built for users, once more with AddressSanitizer and UndefinedBehaviorSanitizer.
# This is the command CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --for-tests

jobs=$(nproc 2>/dev/null || echo 2)
# Ninja builds the tree in about 15% less time than make on 2 cores. A build
# folder configured before keeps the generator it has.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.cache/ccache}"

# The tests run as on a maintainer's desktop: DISPLAY names a live X server
# (one of this run's own, stopped at the end), which no test may use, and
# HOME and TMPDIR are folders of the run, which every test program must
# leave as it found them.
run_root=$(mktemp -d "${TMPDIR:-/tmp}/huvola-test-run-XXXXXX")
# Tests check what other users may do with their files: the folders are
# open to pass through, as /tmp and a home are.
chmod 755 "$run_root"
xvfb_pid=""
finish() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$run_root"
}
trap finish EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$run_root/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$run_root/display" ] && break
  sleep 0.1
done
if ! [ -s "$run_root/display" ]; then
  echo "test.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$run_root/display")"
xdpyinfo >/dev/null

# Runs a test command with a HOME and a TMPDIR of its own and fails when it
# leaves anything in them.
run_tests() {
  local home="$run_root/home" temporary="$run_root/tmp" status=0
  rm -rf "$home" "$temporary"
  mkdir -m 755 "$home"
  mkdir -m 1777 "$temporary"
  HOME="$home" TMPDIR="$temporary" "$@" || status=$?
  local left
  left=$(cd "$run_root" && find home tmp -mindepth 1 | head -n 20)
  if [ -n "$left" ]; then
    echo "test.sh: the tests left files in HOME or the temporary folder:" >&2
    echo "$left" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  return "$status"
}

echo "== layout of the sources =="
bash scripts/check_format.sh

echo "== build (release) =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
echo "== no AVX2 code shared with the other units =="
python3 scripts/check_isa_symbols.py build
echo "== tests (release) =="
(cd build && run_tests ctest --output-on-failure -j "$jobs" --timeout 600)

# The plug-in's threaded tests once more with ThreadSanitizer: frames
# rendered on several threads while the main thread sends user changes and
# set-ups. Only their program is built, at -O1.
echo "== build (thread sanitizer, plug-in threads) =="
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUVOLA_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target adapter_tests
echo "== tests (thread sanitizer) =="
TSAN_OPTIONS="halt_on_error=1" run_tests build-tsan/tests/plugin/adapter_tests \
  --gtest_filter='AdapterRender.Concurrent*:DialogFixture.RenderThreads*'

# The sanitizer build is compiled by clang: it builds the instrumented code
# in about a third of GCC's time. The release build above stays with the
# compiler users build with.
echo "== build (sanitizers) =="
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUVOLA_SANITIZE=ON -DHUVOLA_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-sanitize -j "$jobs"
echo "== tests (sanitizers) =="
# Strict string checks, but for the interceptors tests/asan.supp names.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$PWD/tests/asan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd build-sanitize && run_tests ctest --output-on-failure -j "$jobs" --timeout 900)
