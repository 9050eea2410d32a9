#!/usr/bin/env bash
# Renders the level editor's screenshots of docs/screenshots/editor/ offscreen (no display
# needed): a data folder of a few shipped levels in the editor's file names, then one picture per
# view. Run from the repository root after `make build`.
set -euo pipefail
bin=${1:-build/default/pellix-editor}
out=docs/screenshots/editor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 003 012 017 022 026 033 045; do
    cp "data/levels/$n.json" "$work/00$n.json"
done
mkdir -p "$out"
shot() { "$bin" --screenshot "$out/$1.png" --offline --data-dir "$work" "${@:2}"; }
shot level-list --view list
shot editing-one-track --load 12
shot two-tracks-and-slider --load 26
shot dragging-a-control --load 33 --view drag
shot crossings-snow --load 22
shot unsaved-question --load 22 --view unsaved
shot playing-the-level --load 17 --view play
