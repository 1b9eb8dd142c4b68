#!/usr/bin/env bash
# Fails when a folder includes a header of a layer above it or beside it, or
# when a folder that must stay plain C++ includes Qt. The layers, lowest
# first (docs/architecture.md draws them):
#
#   engine                       the rules and the game state
#   ai | storage | net           beside each other, each over engine only
#   coach                        over ai (the training players, for tools/ and tests/ only)
#   ui                           over ai, storage and net
#
# A folder may include its own headers and those of the folders listed for it
# below; tools/, tests/ and fuzz/ sit on top and may include anything;
# uninstall/ shares nothing with the game.
#
# Usage: scripts/check-layers.sh [source root]   (default: the repository)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

declare -A allowed=(
    [engine]="engine"
    [ai]="engine ai"
    [coach]="engine ai coach"
    [storage]="engine storage"
    [net]="engine net"
    [ui]="engine ai storage net ui"
    [uninstall]="uninstall"
)
no_qt="engine ai coach storage"
game_folders="engine ai coach storage net ui tools tests fuzz uninstall"

bad=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    # Every quoted include that names a top folder of the game: file:line:folder.
    while IFS=: read -r file line target; do
        case " ${allowed[$folder]} " in
            *" $target "*) ;;
            *)
                if [[ " $game_folders " == *" $target "* ]]; then
                    echo "$file:$line: $folder/ includes $target/ (a layer above or beside it)"
                    bad=1
                fi
                ;;
        esac
    done < <(grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$folder" |
        sed -E 's/^([^:]+):([0-9]+):.*"([A-Za-z0-9_]+)\/$/\1:\2:\3/')
done

for folder in $no_qt; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        echo "$hit: $folder/ must stay free of Qt"
        bad=1
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q|qt)' "$folder" | cut -d: -f1,2)
done

if [ "$bad" -ne 0 ]; then
    echo "check-layers: upward includes found"
    exit 1
fi
echo "check-layers: every include points down"
