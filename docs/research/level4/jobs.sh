#!/bin/sh
# Prints one line per chunk of an arena match, for parallel-chunks.sh.
#   jobs.sh NAME A B SEED GAMES PAIRS_PER_CHUNK
set -eu
pairs=$(( ($5 + 1) / 2 ))
k=0
while [ $((k * $6)) -lt "$pairs" ]; do
    echo "$1 $2 $3 $4 $5 $6 $k"
    k=$((k + 1))
done
