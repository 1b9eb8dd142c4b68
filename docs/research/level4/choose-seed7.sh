#!/bin/sh
# The choosing runs on seed 7, one after another (one arena at a time).
set -eu
cd "$(dirname "$0")"
# A copy of the tool, so rebuilding the worktree does not change a run halfway.
export KV2_AI=${KV2_AI:-$(pwd)/../../../scratch-bin/kv2-ai-m1}
./chunks.sh s7-race-nets-vs-heur 'level4:d=0,race=nets' 'level4:d=0,race=heur' 7 4000 2000
./chunks.sh s7-race-formula-vs-heur 'level4:d=0,race=formula' 'level4:d=0,race=heur' 7 4000 2000
./chunks.sh s7-d0-vs-level3 'level4:d=0' level3 7 2000 1000
./chunks.sh s7-f3m005-vs-level3 'level4:f=3,m=0.05' level3 7 1000 100
./chunks.sh s7-f5m016-vs-level3 'level4:f=5,m=0.16' level3 7 1000 100
