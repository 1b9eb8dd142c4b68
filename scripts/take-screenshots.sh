#!/usr/bin/env bash
# Takes the screenshots under docs/ from the real program on a virtual
# 1024x768 screen: the splash, the settings dialog, the statistics window
# after a whole game (the computer plays both sides: MOVE for White), with
# the chart and with its analysis, and the help window. Needs xvfb, xdotool
# and imagemagick (import); the coordinates below are those of the 800x600
# board centred on that screen.
#   scripts/take-screenshots.sh [build folder] [output folder]
set -euo pipefail
build=${1:-build}
out=${2:-docs}
display=:57
rounds=${ROUNDS:-75}

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
export DISPLAY=$display
sleep 1
rm -f "$build/bin/kv2.ini"
"$build/bin/kvl2" &
game=$!
trap 'kill $game $xvfb 2>/dev/null || true' EXIT

menu() { xdotool mousemove 500 300; sleep 0.3; xdotool key Escape; sleep 0.8; xdotool mousemove 136 "$1" click 1; sleep 1.5; }

sleep 1.2; import -window root "$out/screenshot-splash.png"
sleep 3.2
xdotool mousemove 602 404 click 1   # NO to the first offer: set up first
sleep 1
menu 458                             # TUNE
xdotool mousemove 178 331 click 1   # Checker's speed: Instant
xdotool mousemove 588 331 click 1   # Local time
xdotool mousemove 588 350 click 1   # Game duration
xdotool mousemove 700 600; sleep 1
import -window root "$out/screenshot-settings.png"
xdotool mousemove 511 651 click 1   # CLOSE
sleep 1
menu 126                             # START
xdotool mousemove 510 404 click 1   # YES
sleep 3
for _ in $(seq 1 "$rounds"); do
  xdotool mousemove 512 234 click 1  # roll
  sleep 0.6
  xdotool key m                      # the computer plays White's turn
  sleep 1.6
  xdotool mousemove 512 234 click 1  # pass: the computer plays Black
  sleep 1.8
done
sleep 6
menu 479                             # STAT
import -window root "$out/screenshot-statistics.png"
xdotool mousemove 224 658 click 1   # ANALYSIS: the worst decisions in the chart's place
sleep 1
import -window root "$out/screenshot-statistics-analysis.png"
xdotool mousemove 224 658 click 1   # PIPS
sleep 1
xdotool mousemove 511 660 click 1   # CLOSE
sleep 1
menu 543                             # HELP
import -window root "$out/screenshot-help.png"
