#!/bin/sh
# Set-up, build and run the whole test suite.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j2
