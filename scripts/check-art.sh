#!/usr/bin/env bash
# Fails when the committed pictures, sounds, icons and previews are no longer
# what tools/artgen makes. They are committed so a build needs no display;
# this keeps them from drifting away from the generator that claims them.
#
# artgen draws everything into a scratch copy of the generated folders; every
# generated file is then compared with the committed one: sounds and texts
# byte for byte, pictures pixel for pixel with the one step of rounding that
# Qt's processor-specific blending allows (artgen --same). A file only one
# side has is a difference too.
#
# Usage: scripts/check-art.sh [build folder]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
artgen="$build/bin/artgen"
if [ ! -x "$artgen" ]; then
    echo "check-art: $artgen is missing (build the artgen target first)" >&2
    exit 1
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/ui"

QT_QPA_PLATFORM=offscreen "$artgen" --root "$scratch" >/dev/null

# What artgen writes: everything under resources/ and desktop/icons/, the
# resource names header and the preview pictures.
generated() {
    (cd "$1" && {
        find resources desktop/icons -type f 2>/dev/null
        [ -f ui/art_names.h ] && echo ui/art_names.h
        find docs -maxdepth 1 -type f -name 'art-preview-*.png' 2>/dev/null
    } | sort)
}

bad=0
diff_list="$(diff <(generated "$root") <(generated "$scratch") || true)"
if [ -n "$diff_list" ]; then
    echo "check-art: committed and generated file lists differ ('<' committed only, '>' generated only):"
    echo "$diff_list"
    bad=1
fi
while IFS= read -r f; do
    [ -f "$scratch/$f" ] || continue
    cmp -s "$root/$f" "$scratch/$f" && continue
    case "$f" in
        *.png) QT_QPA_PLATFORM=offscreen "$artgen" --same "$root/$f" "$scratch/$f" && continue ;;
    esac
    echo "check-art: $f differs from what artgen makes now"
    bad=1
done < <(generated "$root")

if [ "$bad" -ne 0 ]; then
    echo "check-art: run artgen from the repository root and commit what it makes (resources/README.md)" >&2
    exit 1
fi
echo "check-art: $(generated "$root" | wc -l) generated files match tools/artgen"
