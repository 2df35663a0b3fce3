#!/usr/bin/env bash
# Sets up, builds and then runs Orvandel or its tests.
#   ./setup.sh run     install what is missing, build, start the program
#   ./setup.sh test    install what is missing, build, run the tests
#   ./setup.sh bench   install what is missing, build, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-multimedia-dev libgl-dev
          libicu-dev icu-devtools libbenchmark-dev xvfb xauth)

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

BUILD=${ORV_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ORV_BUILD_TYPE:-RelWithDebInfo} ${ORV_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

case "${1:-run}" in
  run)
    exec "$BUILD/orvandel" ;;
  test)
    cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" ;;
  bench)
    exec bench/run_all.sh "$BUILD" ;;
  *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac
