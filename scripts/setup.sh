#!/bin/sh
# Installs the Debian packages the project needs (only those missing) and builds into build/.
# Run as root on Debian 12. Idempotent: with everything present it only runs the incremental build.
set -eu
cd "$(dirname "$0")/.."

missing=""
for package in $(grep -v '^#' scripts/packages.txt); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing="$missing $package"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
fi

build=${BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
    # PIAOJU_CMAKE_ARGS: extra configure options, e.g. -DPIAOJU_WERROR=ON as CI sets it.
    # shellcheck disable=SC2086
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${PIAOJU_CMAKE_ARGS:-}
fi
cmake --build "$build"
