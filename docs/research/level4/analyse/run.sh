#!/bin/sh
# Level 4 as the judge of recorded matches (kv2-ai analyse, plays and cube
# decisions): level 4 against itself and level 1 against level 3, a 7-point
# match and a session of 20 games each, every file analysed by level 4 (the
# default judge) and by level 3's networks (--judge level3).
set -eu
cd "$(dirname "$0")"
tool=${KV2_AI:-../../../../build/bin/kv2-ai}
nets=${KV2_NETS:-../../../../data}
"$tool" match --a level4 --b level4 --points 7 --seed 3 --out level4-vs-level4.mat --net-dir "$nets"
"$tool" match --a level1 --b level3 --points 7 --seed 3 --out level1-vs-level3.mat --net-dir "$nets"
"$tool" match --a level4 --b level4 --points 0 --games 20 --seed 3 --out level4-vs-level4-20.mat --net-dir "$nets"
"$tool" match --a level1 --b level3 --points 0 --games 20 --seed 3 --out level1-vs-level3-20.mat --net-dir "$nets"
for m in level4-vs-level4 level1-vs-level3 level4-vs-level4-20 level1-vs-level3-20; do
    /usr/bin/time -f "processor seconds %U" "$tool" analyse $m.mat --net-dir "$nets" > $m.level4.txt 2>&1
    "$tool" analyse $m.mat --judge level3 --net-dir "$nets" > $m.level3.txt
done
