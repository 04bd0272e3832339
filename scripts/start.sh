#!/bin/sh
# Set-up, build and start the program. Without a display it runs on a virtual one (Xvfb).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/piaoju
fi
echo "No display found: starting piaoju on a virtual X display (xvfb-run)."
exec xvfb-run -a build/bin/piaoju
