#!/bin/sh
# Runs one arena match in chunks of consecutive duplicate pairs, one log per
# chunk, skipping the chunks whose log is complete: stop it any time and
# start it again with the same arguments to go on. pool.sh adds the chunks up.
#   chunks.sh NAME A B SEED GAMES [PAIRS_PER_CHUNK]
set -eu
name=$1 a=$2 b=$3 seed=$4 games=$5 chunk=${6:-500}
here=$(cd "$(dirname "$0")" && pwd)
tool=${KV2_AI:-$here/../../../build/bin/kv2-ai}
nets=${KV2_NETS:-$here/../../../data}
mkdir -p "$here/$name"
pairs=$(( (games + 1) / 2 ))
k=0
while [ $((k * chunk)) -lt "$pairs" ]; do
    log="$here/$name/chunk-$(printf %04d "$k").log"
    if ! grep -q '^pairs ' "$log" 2>/dev/null; then
        n=$chunk
        [ $(( (k + 1) * chunk )) -gt "$pairs" ] && n=$((pairs - k * chunk))
        # The processor time goes in too: on a shared machine the wall clock says little.
        /usr/bin/time -f "processor seconds %U" -a -o "$log.part" \
            "$tool" arena --net-dir "$nets" --a "$a" --b "$b" --seed "$seed" --first-pair $((k * chunk)) --games $((2 * n)) > "$log.part"
        mv "$log.part" "$log"
    fi
    k=$((k + 1))
done
