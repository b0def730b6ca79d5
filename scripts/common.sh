# Shared by scripts/play and scripts/test: install what is missing, configure, build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TAPCLIMB_BUILD_DIR:-$ROOT/build}"
# Parallel build jobs: the cores, unless TAPCLIMB_JOBS bounds them (a shared machine).
JOBS="${TAPCLIMB_JOBS:-$(nproc)}"
# What building and running the game needs (scripts/play).
GAME_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libpng-dev
  libbox2d-dev nlohmann-json3-dev libcli11-dev libfmt-dev libfontconfig-dev fonts-dejavu-core
  libstb-dev libvorbis-dev)
# Everything the whole suite needs (scripts/test): the game's packages, the test
# and benchmark libraries, the manual pages' generator and the package checks.
PACKAGES=("${GAME_PACKAGES[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev help2man
  lintian desktop-file-utils appstream)
# Only scripts/web needs these (dpkg-dev: dpkg-source for the source packages;
# fonttools: pyftsubset for the web's fonts),
# and only scripts/web-test these.
WEB_PACKAGES=(emscripten dpkg-dev fonttools)
WEB_TEST_PACKAGES=(chromium)
# Only scripts/fuzz (and so .ci/run) needs these.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# ensure_packages [PACKAGE...]: the given packages, or PACKAGES.
ensure_packages() {
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# configure_and_build DIR [CMAKE OPTION...]: everything, as a developer's build
# (tests, benchmarks, warnings as errors) unless the options say otherwise.
configure_and_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTAPCLIMB_BENCH=ON \
    -DTAPCLIMB_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# build_game DIR: only the game and what it needs at run time. A new build
# folder is configured as a player's build (no tests, no benchmarks); one that
# exists keeps its configuration, so switching between scripts/play and
# scripts/test never rebuilds everything.
build_game() {
  local dir="$1"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DTAPCLIMB_BENCH=OFF >/dev/null
  fi
  cmake --build "$dir" --target tapclimb -j "$JOBS"
}
