#!/bin/sh
# Runs chunk K of 7-point matches (K * PAIRS_PER_CHUNK consecutive match
# pairs on) unless its log is complete; the log is match-chunks.sh's, so
# match-pool.sh adds the chunks up however they were run. To run them N at
# a time: seq 0 9 | xargs -P N -I K one-match-chunk.sh NAME A B SEED MATCHES PAIRS K
#   one-match-chunk.sh NAME A B SEED MATCHES PAIRS_PER_CHUNK K
KV2_RUN=match exec "$(dirname "$0")/one-chunk.sh" "$@"
