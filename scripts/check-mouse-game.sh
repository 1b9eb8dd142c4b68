#!/usr/bin/env bash
# A whole game against the computer played by mouse on a virtual X display
# (the test suite runs the same test with the offscreen platform): presses,
# menu and prompts as a window system delivers them, and the match record the
# game writes into records/, read back and replayed to the game's end.
#   scripts/check-mouse-game.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/bin"

fail() {
  echo "check-mouse-game: $*" >&2
  exit 1
}

[ -x "$bin/ui_tests" ] || fail "$bin/ui_tests not built"
command -v xvfb-run >/dev/null || fail "xvfb-run missing (scripts/install-deps.sh installs it)"

data=$(cd "$bin" && pwd)
if ! output=$(KV2_DATA_DIR="$data" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  "$bin/ui_tests" --gtest_filter='BoardWindowGame.WholeGame*' 2>&1); then
  echo "$output" >&2
  fail "the game by mouse failed"
fi
# A filter that matches nothing passes too: the test must have run.
case "$output" in
  *"[  PASSED  ] 1 test."*) echo "check-mouse-game: a whole game by mouse under X, recorded and replayed" ;;
  *) echo "$output" >&2; fail "the game by mouse did not run" ;;
esac
