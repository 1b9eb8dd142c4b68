#!/bin/sh
# Runs the chunks listed on standard input (lines from jobs.sh), JOBS at a
# time, each with one-chunk.sh: finished chunks are skipped, so stop it any
# time and start it again with the same list to go on.
#   jobs.sh ... | parallel-chunks.sh JOBS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
xargs -P "${1:-8}" -L 1 "$here/one-chunk.sh"
