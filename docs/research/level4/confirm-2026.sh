#!/bin/sh
# The confirming runs on seed 2026, 1,000 games of each match in
# turn, so both have a figure however far the run gets. Resumable: finished
# chunks are skipped (chunks.sh).
set -eu
cd "$(dirname "$0")"
export KV2_AI=${KV2_AI:-$(pwd)/../../../scratch-bin/kv2-ai-confirm}
k=1
while [ $k -le 20 ]; do
    ./chunks.sh c2026-level4-vs-level3 level4 level3 2026 $((k * 1000)) 250
    ./chunks.sh c2026-level4-vs-pubeval level4 pubeval 2026 $((k * 1000)) 250
    k=$((k + 1))
done
