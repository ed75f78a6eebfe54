#!/usr/bin/env bash
# Takes the pictures of the real windows into docs/telas/ (the README's) and
# docs/manual/ (the user manual's): under
# Xvfb when it is installed, else on Qt's offscreen screen (the same pixels
# without a display server).
set -euo pipefail
cd "$(dirname "$0")/.."
QUORVANE_QUIET=1 bash scripts/setup.sh quorvane-telas
if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" build/quorvane-telas docs/telas "$PWD/docs/manual"
else
  QT_QPA_PLATFORM=offscreen build/quorvane-telas docs/telas "$PWD/docs/manual"
fi
