#!/bin/sh
# Runs chunk K of 7-point matches (K * PAIRS_PER_CHUNK consecutive match
# pairs on) unless its log is complete; the log is match-chunks.sh's, so
# match-pool.sh adds the chunks up however they were run. To run them N at
# a time: seq 0 9 | xargs -P N -I K one-match-chunk.sh NAME A B SEED MATCHES PAIRS K
#   one-match-chunk.sh NAME A B SEED MATCHES PAIRS_PER_CHUNK K
set -eu
name=$1 a=$2 b=$3 seed=$4 matches=$5 chunk=$6 k=$7
here=$(cd "$(dirname "$0")" && pwd)
tool=${KV2_AI:-$here/../../../build/bin/kv2-ai}
nets=${KV2_NETS:-$here/../../../data}
mkdir -p "$here/$name"
pairs=$(( (matches + 1) / 2 ))
[ $((k * chunk)) -lt "$pairs" ] || exit 0
log="$here/$name/chunk-$(printf %04d "$k").log"
grep -q '^pairs ' "$log" 2>/dev/null && exit 0
n=$chunk
[ $(( (k + 1) * chunk )) -gt "$pairs" ] && n=$((pairs - k * chunk))
/usr/bin/time -f "processor seconds %U" -a -o "$log.part" \
    nice "$tool" match --net-dir "$nets" --a "$a" --b "$b" --seed "$seed" --points 7 \
    --first-pair $((k * chunk)) --matches $((2 * n)) > "$log.part"
mv "$log.part" "$log"
