#!/bin/sh
# One sheet of every animal: the puppet's whole SVG and, beside it, its portrait, with the name
# under each pair. For reviewing the animals at a glance after the generator ran.
#   tools/animals/contact-sheet.sh [out.png] [background colour]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/docs/screenshots/animals/sheet.png}
bg=${2:-#6fa8dc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cols=6; cellw=330; cellh=236
n=0
body=""
for dir in "$root"/assets/animals/*/; do
  name=$(basename "$dir")
  # librsvg only opens pictures beside or below the sheet, so both are rendered into its folder.
  rsvg-convert --width=200 --height=200 "$dir/$name.svg" -o "$work/$name.png"
  rsvg-convert --width=112 --height=112 "$root/assets/art/Animals/$name.svg" -o "$work/$name-portrait.png"
  x=$(( (n % cols) * cellw + 10 )); y=$(( (n / cols) * cellh + 10 ))
  body="$body<rect x='$x' y='$y' width='$((cellw - 10))' height='$((cellh - 10))' rx='14' fill='#fff' fill-opacity='0.18'/>"
  body="$body<image x='$x' y='$y' width='200' height='200' xlink:href='$name.png'/>"
  body="$body<circle cx='$((x + 256))' cy='$((y + 110))' r='58' fill='#fff' fill-opacity='0.35'/>"
  body="$body<image x='$((x + 200))' y='$((y + 54))' width='112' height='112' xlink:href='$name-portrait.png'/>"
  body="$body<text x='$((x + 160))' y='$((y + 218))' font-family='Quicksand' font-weight='bold' font-size='18' fill='#fff' text-anchor='middle'>$name</text>"
  n=$((n + 1))
done
rows=$(( (n + cols - 1) / cols ))
{
  echo "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='$((cols * cellw + 10))' height='$((rows * cellh + 10))'>"
  echo "<rect width='100%' height='100%' fill='$bg'/>$body</svg>"
} > "$work/sheet.svg"
mkdir -p "$(dirname "$out")"
rsvg-convert "$work/sheet.svg" -o "$out"
echo "$out: $n animals"
