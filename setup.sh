#!/usr/bin/env bash
# Sets up, builds and then runs Orvandel or its tests.
#   ./setup.sh run     install what is missing, build, start the program
#   ./setup.sh test    install what is missing, build, run the tests
#   ./setup.sh bench   install what is missing, build, run the benchmarks
#   ./setup.sh asan    the same as test, built with AddressSanitizer and UndefinedBehaviorSanitizer
#                      in build-asan
#   ./setup.sh fuzz [seconds]   build the fuzz target of the encodings with clang's libFuzzer
#                      in build-fuzz and run it (300 s unless told)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-multimedia-dev libgl-dev
          libicu-dev icu-devtools libbenchmark-dev xvfb xauth qt6-translations-l10n)
MODE=${1:-run}
# The fuzz target alone needs clang and its libFuzzer runtime.
[ "$MODE" = fuzz ] && PACKAGES+=(clang libclang-rt-14-dev)
# The tests make small file system images and mount them (as root; skipped otherwise): ext4
# with 128-byte inodes, exFAT through FUSE; and a FUSE mount (bindfs) that stops answering.
case "$MODE" in test|asan) PACKAGES+=(e2fsprogs exfatprogs exfat-fuse bindfs) ;; esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# configure_and_build FOLDER [cmake arguments...]; builds the targets of BUILD_TARGETS, or all
BUILD_TARGETS=()
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${ORV_BUILD_TYPE:-RelWithDebInfo} "$@" ${ORV_CMAKE_ARGS:-} >/dev/null
  local targets=()
  [ ${#BUILD_TARGETS[@]} -gt 0 ] && targets=(--target "${BUILD_TARGETS[@]}")
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}

BUILD=${ORV_BUILD_DIR:-build}
case "$MODE" in
  run)
    configure_and_build "$BUILD"
    exec "$BUILD/orvandel" ;;
  test)
    configure_and_build "$BUILD"
    cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" ;;
  bench)
    configure_and_build "$BUILD"
    exec bench/run_all.sh "$BUILD" ;;
  asan)
    configure_and_build build-asan -DORV_SANITIZE=ON -DORV_BENCH=OFF
    # Any report fails its test, leaks included (the suite has none, Qt's own allocations
    # included). Options already in the environment win.
    if [ -z "${ASAN_OPTIONS:-}" ]; then
      leaks=1
      # The leak checker stops the process's threads with ptrace; where that is refused (some
      # containers) it fails every test without finding anything: the other checks still run.
      probe=$(ASAN_OPTIONS=detect_leaks=1 QT_QPA_PLATFORM=offscreen build-asan/tests/test_localpath 2>&1 || true)
      if [[ $probe == *"LeakSanitizer has encountered a fatal error"* ]]; then
        echo "LeakSanitizer cannot run on this machine (ptrace refused): leak checks off"
        leaks=0
      fi
      export ASAN_OPTIONS=detect_leaks=$leaks:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
    fi
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" ;;
  fuzz)
    # The fuzz target links the program's own orv_core: only what it needs is built.
    BUILD_TARGETS=(fuzz_encodings)
    configure_and_build build-fuzz -DORV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
    mkdir -p build-fuzz/corpus
    exec build-fuzz/fuzz/fuzz_encodings -max_total_time="${2:-300}" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/seeds ;;
  *) echo "usage: $0 run|test|bench|asan|fuzz [seconds]" >&2; exit 2 ;;
esac
