#!/bin/sh
# Rollout labels in the repository: the records `kv2-ai label` has finished,
# packed into xz-compressed chunks under training/rollouts/, and a label folder
# rebuilt from those chunks on another machine.
#
#   scripts/pack-labels.sh pack DIR [--min N]   pack the records of DIR/labels.bin that are in no
#                                               chunk yet, if there are at least N (default 50000)
#   scripts/pack-labels.sh restore DIR          rebuild DIR/labels.bin and DIR/labels.txt from the
#                                               chunks; then `kv2-ai label --out DIR` continues
#
# A chunk is named labels-FIRST-END.bin.xz (records FIRST to END - 1, nine
# digits each). It is written once, under a temporary name that is renamed
# only after the packed bytes were checked, and never rewritten; the next
# chunk starts where the last one ends.
set -eu

RECORD=66
top=$(cd "$(dirname "$0")/.." && pwd)
chunks="$top/training/rollouts"

usage() {
    sed -n '6,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

# The end of the last chunk (0 without chunks); fails when the chunks do not
# follow each other without gap from record 0.
chunks_end() {
    end=0
    for f in "$chunks"/labels-*-*.bin.xz; do
        [ -e "$f" ] || continue
        name=$(basename "$f" .bin.xz)
        first=$(echo "$name" | cut -d- -f2 | sed 's/^0*//')
        last=$(echo "$name" | cut -d- -f3 | sed 's/^0*//')
        first=${first:-0}
        last=${last:-0}
        if [ "$first" -ne "$end" ]; then
            echo "pack-labels: $f does not start where the previous chunk ends ($end)" >&2
            exit 1
        fi
        end=$last
    done
    echo "$end"
}

[ $# -ge 2 ] || usage
command=$1
dir=$2
shift 2
min=50000
while [ $# -gt 0 ]; do
    case $1 in
        --min) [ $# -ge 2 ] || usage; min=$2; shift 2 ;;
        *) usage ;;
    esac
done

case $command in
pack)
    [ -f "$dir/labels.bin" ] && [ -f "$dir/labels.txt" ] || {
        echo "pack-labels: no labels.bin and labels.txt in $dir" >&2
        exit 1
    }
    mkdir -p "$chunks"
    if [ -f "$chunks/labels.txt" ]; then
        cmp -s "$chunks/labels.txt" "$dir/labels.txt" || {
            echo "pack-labels: $dir was labelled with other settings than the chunks in $chunks" >&2
            exit 1
        }
    else
        cp "$dir/labels.txt" "$chunks/labels.txt"
    fi
    done_records=$(chunks_end)
    size=$(stat -c %s "$dir/labels.bin")
    records=$((size / RECORD))
    new=$((records - done_records))
    if [ "$new" -lt "$min" ]; then
        echo "pack-labels: $new records beyond the chunks (at least $min make a chunk); nothing packed"
        exit 0
    fi
    name=$(printf 'labels-%09d-%09d.bin.xz' "$done_records" "$records")
    temp="$chunks/.$name.tmp"
    tail -c +$((done_records * RECORD + 1)) "$dir/labels.bin" | head -c $((new * RECORD)) | xz -9 -T1 > "$temp"
    # The chunk must hold exactly the records meant, byte for byte.
    want=$(tail -c +$((done_records * RECORD + 1)) "$dir/labels.bin" | head -c $((new * RECORD)) | sha256sum)
    got=$(xz -dc "$temp" | sha256sum)
    if [ "$want" != "$got" ]; then
        rm -f "$temp"
        echo "pack-labels: the packed chunk does not read back as written" >&2
        exit 1
    fi
    mv "$temp" "$chunks/$name"
    echo "pack-labels: records $done_records to $((records - 1)) into training/rollouts/$name ($(stat -c %s "$chunks/$name") bytes)"
    ;;
restore)
    end=$(chunks_end)
    [ "$end" -gt 0 ] && [ -f "$chunks/labels.txt" ] || {
        echo "pack-labels: no chunks in $chunks" >&2
        exit 1
    }
    mkdir -p "$dir"
    if [ -f "$dir/labels.bin" ] && [ "$(stat -c %s "$dir/labels.bin")" -ge $((end * RECORD)) ]; then
        echo "pack-labels: $dir/labels.bin already holds every packed record; left as it is" >&2
        exit 1
    fi
    if [ -f "$dir/labels.txt" ] && ! cmp -s "$chunks/labels.txt" "$dir/labels.txt"; then
        echo "pack-labels: $dir/labels.txt has other settings than the chunks" >&2
        exit 1
    fi
    temp="$dir/labels.bin.restore"
    : > "$temp"
    for f in "$chunks"/labels-*-*.bin.xz; do
        xz -dc "$f" >> "$temp"
    done
    [ "$(stat -c %s "$temp")" -eq $((end * RECORD)) ] || {
        rm -f "$temp"
        echo "pack-labels: the chunks do not hold the records their names promise" >&2
        exit 1
    }
    cp "$chunks/labels.txt" "$dir/labels.txt"
    mv "$temp" "$dir/labels.bin"
    echo "pack-labels: $end records restored into $dir/labels.bin"
    ;;
*)
    usage
    ;;
esac
