#!/usr/bin/env bash
# Runs the real kvl2 and kv2-ai from a copy of the build's program folder in
# which the data files are replaced by what a careless user or a local
# attacker could leave there:
#   nn1.bin      a folder
#   nn2.bin      a link to /dev/zero (endless)
#   kv2.ini      a named pipe that nobody writes
#   kv2.ini.tmp  a link to a file outside, where the settings writer used to
#                put its temporary file
# kv2-ai must play a move; kvl2 must start on a virtual display, offer a game
# (its unanswered question starts it), stay up, and leave through EXIT when
# its window is asked to close, writing kv2.ini as a plain file while the
# file behind the planted link stays as it was.
#   scripts/check-hostile-files.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="${1:-build}/bin"

fail() {
  echo "check-hostile-files: $*" >&2
  exit 1
}

for f in kvl2 kv2-ai; do [ -x "$bin/$f" ] || fail "$bin/$f not built"; done
command -v xvfb-run >/dev/null || fail "xvfb-run missing (scripts/install-deps.sh installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game="$work/game"
mkdir "$game"
cp "$bin/kvl2" "$bin/kv2-ai" "$game/"
cp "$bin"/*.htm "$game/" 2>/dev/null || true
mkdir "$game/nn1.bin"
ln -s /dev/zero "$game/nn2.bin"
mkfifo "$game/kv2.ini"
printf 'precious\n' >"$work/victim"
ln -s "$work/victim" "$game/kv2.ini.tmp"

# A program that reads an endless device whole would eat the machine's
# memory: cap what each may take, so such a fault ends as a failure here.
ulimit -v 8000000

# kv2-ai at the level that uses the nets, on the opening position with 3-1.
opening="-2 0 0 0 0 5 0 3 0 0 0 -5 5 0 0 0 -3 0 -5 0 0 0 0 2 0 0 0 0 3 1"
if ! answer=$(echo "$opening" | timeout 60 "$game/kv2-ai" move --level 3 --net-dir "$game" 2>/dev/null); then
  fail "kv2-ai move failed or hung"
fi
case "$answer" in
  *"=>"*) echo "check-hostile-files: kv2-ai played: $answer" ;;
  *) fail "kv2-ai printed no play: $answer" ;;
esac

# kvl2 on a virtual screen. The unanswered offer of a game is taken after its
# countdown, so a game is running when the window is asked to close; EXIT
# then resigns it after its own question times out, saves the settings and
# ends the program.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  set -u
  game=$1 root=$2
  cd "$game"
  ./kvl2 >"$game/kvl2.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 12); do
    sleep 1
    kill -0 "$pid" 2>/dev/null || { echo "kvl2 ended during start-up" >&2; exit 1; }
  done
  xdotool key m 2>/dev/null || true   # the computer plays the person'"'"'s turn, if it is theirs
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "kvl2 ended while playing" >&2; exit 1; }
  for _ in $(seq 1 30); do
    # The game is one full-screen window the size of the virtual screen.
    python3 "$root/scripts/close-window.py" 1024 768 || true
    sleep 2
    kill -0 "$pid" 2>/dev/null || break
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "kvl2 did not leave through EXIT" >&2
    kill "$pid"
    exit 1
  fi
  wait "$pid"
' bash "$game" "$root" || { cat "$game/kvl2.log" >&2 2>/dev/null || true; fail "kvl2 run failed"; }

[ "$(cat "$work/victim")" = "precious" ] || fail "the file behind kv2.ini.tmp was overwritten"
[ -L "$game/kv2.ini.tmp" ] || fail "the planted link is gone"
[ -f "$game/kv2.ini" ] && [ ! -L "$game/kv2.ini" ] || fail "kv2.ini is not a plain file after EXIT"
size=$(stat -c %s "$game/kv2.ini")
[ "$size" -eq 61 ] || fail "kv2.ini holds $size bytes, not the 61 of the defaults"
# The game resigned at EXIT counts for Black: gamesWonBlack at offset 27.
won=$(od -An -tu2 -j27 -N2 "$game/kv2.ini" | tr -d ' ')
[ "$won" -ge 1 ] || fail "no game was played (gamesWonBlack is $won)"
echo "check-hostile-files: kvl2 started, played, left through EXIT; kv2.ini is $size bytes, the linked file is untouched"
