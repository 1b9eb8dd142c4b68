#!/bin/sh
# Runs chunk K of one arena match (K * PAIRS_PER_CHUNK consecutive duplicate
# pairs on), unless its log is complete; the log is chunks.sh's, so pool.sh
# adds the chunks up however they were run. With KV2_RUN=match the chunk is
# of whole 7-point matches instead (one-match-chunk.sh, match-pool.sh).
#   one-chunk.sh NAME A B SEED GAMES PAIRS_PER_CHUNK K
set -eu
name=$1 a=$2 b=$3 seed=$4 games=$5 chunk=$6 k=$7
here=$(cd "$(dirname "$0")" && pwd)
tool=${KV2_AI:-$here/../../../build/bin/kv2-ai}
nets=${KV2_NETS:-$here/../../../data}
case ${KV2_RUN:-arena} in
    arena) run=arena count=--games ;;
    match) run="match --points 7" count=--matches ;;
    *) echo "KV2_RUN is arena or match" >&2; exit 2 ;;
esac
mkdir -p "$here/$name"
pairs=$(( (games + 1) / 2 ))
[ $((k * chunk)) -lt "$pairs" ] || exit 0
log="$here/$name/chunk-$(printf %04d "$k").log"
grep -q '^pairs ' "$log" 2>/dev/null && exit 0
n=$chunk
[ $(( (k + 1) * chunk )) -gt "$pairs" ] && n=$((pairs - k * chunk))
# The processor time goes in too: on a shared machine the wall clock says little.
/usr/bin/time -f "processor seconds %U" -a -o "$log.part" \
    nice "$tool" $run --net-dir "$nets" --a "$a" --b "$b" --seed "$seed" --first-pair $((k * chunk)) $count $((2 * n)) > "$log.part"
mv "$log.part" "$log"
