#!/bin/sh
# The confirming runs of the second pass on seed 2026, eight chunks at a
# time: the race-only arena first (two chunks, seconds each), then the
# chunks of level4 vs level3 and level4 vs pubeval taken in turn, so both
# have a figure however far the run gets. Resumable: finished chunks are
# skipped (one-chunk.sh).
set -eu
cd "$(dirname "$0")"
export KV2_AI=${KV2_AI:-$(pwd)/../../../scratch-bin/kv2-ai-confirm-deep}
list=$(mktemp)
./jobs.sh r2026-race-db-vs-level3 'level4:d=0,race=heur' 'level4:d=0,race=level3' 2026 4000 1000 > "$list"
./jobs.sh c2026-deep-level4-vs-level3 level4 level3 2026 20000 125 > "$list.a"
./jobs.sh c2026-deep-level4-vs-pubeval level4 pubeval 2026 20000 125 > "$list.b"
paste -d '\n' "$list.a" "$list.b" >> "$list"
./parallel-chunks.sh "${JOBS:-8}" < "$list"
rm -f "$list" "$list.a" "$list.b"
