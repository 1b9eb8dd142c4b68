#!/bin/sh
# The cube runs of "The cube at level 4" (docs/strength.md), in turn.
set -eu
cd "$(dirname "$0")"
export KV2_AI=${KV2_AI:-$(pwd)/../../../scratch-bin/kv2-ai-cube}
./match-chunks.sh m7-d0-equity-vs-l3cube 'level4:d=0' 'level4:d=0,cube=level3' 7 2000
./match-pool.sh m7-d0-equity-vs-l3cube
./match-chunks.sh m2026-d0-equity-vs-l3cube 'level4:d=0' 'level4:d=0,cube=level3' 2026 2000
./match-pool.sh m2026-d0-equity-vs-l3cube
./match-chunks.sh m2026-equity-vs-l3cube level4 'level4:cube=level3' 2026 2000
./match-pool.sh m2026-equity-vs-l3cube
./match-chunks.sh m2026-level4-vs-level3 level4 level3 2026 2000
./match-pool.sh m2026-level4-vs-level3
