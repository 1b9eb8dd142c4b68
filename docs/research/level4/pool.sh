#!/bin/sh
# Pools the finished chunk logs of one match (chunks.sh): A's points per game
# with the 95% interval over all pairs, as the arena computes it for one run.
#   pool.sh NAME
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cat "$here/$1"/chunk-*.log | awk '
/^A .*wins/ { wa += $4 }
/^pairs / { n += $2; s += $5; q += $10 }
/^processor seconds/ { cpu += $3 }
END {
    if (n < 2) { print "fewer than two pairs"; exit 1 }
    m = s / n; v = (q - n * m * m) / (n - 1); h = 1.96 * sqrt(v / n) / 2
    printf "%d games (%d pairs): A points per game %+.4f  95%% CI [%+.4f, %+.4f]  A wins %.2f%%  processor %.0f s\n", 2 * n, n, m / 2, m / 2 - h, m / 2 + h, 100 * wa / (2 * n), cpu
}'
