#!/bin/sh
# Pools the finished chunk logs of one match-play run (match-chunks.sh): A's
# share of the matches with the 95% interval over all pairs, as
# `kv2-ai match --matches` computes it for one run.
#   match-pool.sh NAME
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cat "$here/$1"/chunk-*.log | awk '
/^pairs / { n += $2; s += $5; q += $10 }
/^processor seconds/ { cpu += $3 }
END {
    if (n < 2) { print "fewer than two pairs"; exit 1 }
    m = s / n; v = (q - n * m * m) / (n - 1); h = 1.96 * sqrt(v / n)
    printf "%d matches (%d pairs): A wins %.1f%%  95%% CI [%.1f%%, %.1f%%]  processor %.0f s\n", 2 * n, n, 100 * m, 100 * (m - h), 100 * (m + h), cpu
}'
