#!/bin/sh
# Lays every rendered picture of a folder on one sheet, for reviewing the art at a glance.
#   tools/art/contact-sheet.sh build/default/generated/art out.png [1|2] [background colour]
set -eu
art=$1; out=$2; density=${3:-2}; bg=${4:-#6fa8dc}
suffix=""; [ "$density" = 2 ] && suffix="@2x"
# librsvg only opens pictures beside or below the sheet, so the sheet is written into the folder.
svg="$art/.contact-sheet.svg"
x=10; y=10; rowh=0; width=1400
{
  echo "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='$width' height='HEIGHT'>"
  echo "<rect width='100%' height='100%' fill='$bg'/>"
  for f in $(find "$art" -name "*$suffix.png" | sort); do
    case "$f" in *Backgrounds*) continue;; esac
    [ "$density" = 1 ] && case "$f" in *@2x.png) continue;; esac
    dims=$(file "$f" | sed -n 's/.* \([0-9]*\) x \([0-9]*\).*/\1 \2/p')
    w=${dims% *}; h=${dims#* }
    if [ $((x + w)) -gt $width ]; then x=10; y=$((y + rowh + 10)); rowh=0; fi
    echo "<image x='$x' y='$y' width='$w' height='$h' xlink:href='${f#"$art"/}'/>"
    x=$((x + w + 10)); [ "$h" -gt "$rowh" ] && rowh=$h
  done
  echo "</svg>"
} > "$svg"
sed -i "s/HEIGHT/$((y + rowh + 10))/" "$svg"
rsvg-convert "$svg" -o "$out"

rm -f "$svg"
