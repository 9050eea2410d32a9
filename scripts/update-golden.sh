#!/bin/sh
# Records the golden headless results: the bot plays levels 1-150 for each seed and every line
# is kept in tests/golden/headless_seed_S.jsonl, which the golden_headless_seed_S tests compare
# byte for byte.
#
# Run it on purpose only: when a change to the simulation, the bot or the level data is meant to
# change what the bot achieves. Refactors must leave these files as they are. Record from the
# default build (the tests compare the default, release and sanitizer builds against it) and
# commit the new files together with the change that explains them.
#
#   scripts/update-golden.sh [BUILD_DIR]     (default build/default)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
pellix="$build/pellix"
if [ ! -x "$pellix" ]; then
    echo "update-golden: $pellix not found; build first (make build)" >&2
    exit 1
fi
mkdir -p tests/golden
for seed in 1 2 3; do
    out=tests/golden/headless_seed_$seed.jsonl
    tmp=$out.tmp
    if ! "$pellix" --headless --autoplay --levels 1-150 --seed "$seed" --json >"$tmp"; then
        rm -f "$tmp"
        echo "update-golden: seed $seed: a level failed or stayed undecided; nothing written" >&2
        exit 1
    fi
    # A run twice over must give the same bytes, or the file would be no reference at all.
    if ! "$pellix" --headless --autoplay --levels 1-150 --seed "$seed" --json | cmp -s - "$tmp"; then
        rm -f "$tmp"
        echo "update-golden: seed $seed: two runs differ; the simulation is not deterministic" >&2
        exit 1
    fi
    mv "$tmp" "$out"
    echo "update-golden: $out: $(wc -l <"$out") levels"
done
