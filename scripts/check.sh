#!/bin/sh
# Set-up, build and run the whole test suite.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
# The virtual PDF printer of the real-print test (the test skips without it).
scripts/cups-pdf-printer.sh
ctest --test-dir build --output-on-failure -j2
