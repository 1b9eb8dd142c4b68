#!/bin/sh
# Runs kv2-ai match --matches in chunks of consecutive match pairs, one log
# per chunk, skipping the chunks whose log is complete: stop it any time and
# start it again with the same arguments to go on. match-pool.sh adds them up.
#   match-chunks.sh NAME A B SEED MATCHES [PAIRS_PER_CHUNK]
set -eu
name=$1 a=$2 b=$3 seed=$4 matches=$5 chunk=${6:-100}
here=$(cd "$(dirname "$0")" && pwd)
tool=${KV2_AI:-$here/../../../build/bin/kv2-ai}
nets=${KV2_NETS:-$here/../../../data}
mkdir -p "$here/$name"
pairs=$(( (matches + 1) / 2 ))
k=0
while [ $((k * chunk)) -lt "$pairs" ]; do
    log="$here/$name/chunk-$(printf %04d "$k").log"
    if ! grep -q '^pairs ' "$log" 2>/dev/null; then
        n=$chunk
        [ $(( (k + 1) * chunk )) -gt "$pairs" ] && n=$((pairs - k * chunk))
        /usr/bin/time -f "processor seconds %U" -a -o "$log.part" \
            "$tool" match --net-dir "$nets" --a "$a" --b "$b" --seed "$seed" --points 7 \
            --first-pair $((k * chunk)) --matches $((2 * n)) > "$log.part"
        mv "$log.part" "$log"
    fi
    k=$((k + 1))
done
