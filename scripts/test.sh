#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: once as
# built for users, once more with AddressSanitizer and UndefinedBehaviorSanitizer.
# This is the command CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
# Ninja builds the tree in about 15% less time than make on 2 cores. A build
# folder configured before keeps the generator it has.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.cache/ccache}"

echo "== layout of the sources =="
bash scripts/check_format.sh

echo "== build (release) =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
echo "== no AVX2 code shared with the other units =="
python3 scripts/check_isa_symbols.py build
echo "== tests (release) =="
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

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
TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/plugin/adapter_tests \
  --gtest_filter='AdapterRender.Concurrent*:DialogFixture.RenderThreads*'

# The sanitizer build is compiled by clang: it builds the instrumented code
# in about a third of GCC's time. The release build above stays with the
# compiler users build with.
echo "== build (sanitizers) =="
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHUVOLA_SANITIZE=ON -DHUVOLA_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-sanitize -j "$jobs"
echo "== tests (sanitizers) =="
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd build-sanitize && ctest --output-on-failure -j "$jobs" --timeout 900)
