#!/usr/bin/env bash
# Draws the program's icon with ImageMagick into config/icons/<size>.png, the
# sizes a Linux desktop's hicolor theme looks for. It draws the shapes of
# config/icons/com.quorvajyx.desktop.svg (the scalable icon) itself, since
# ImageMagick here has no SVG renderer. The PNGs are committed: run this only
# after changing the icon.
set -euo pipefail
cd "$(dirname "$0")/../config/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 512x512 gradient:'#3566d6-#1f3f94' \
  \( -size 512x512 xc:none -fill white -draw "roundrectangle 32,32 479,479 96,96" \) \
  -compose CopyOpacity -composite "$work/tile.png"
convert "$work/tile.png" \
  -fill white -draw "path 'M156 104 h140 l68 68 v236 a20 20 0 0 1 -20 20 H156 a20 20 0 0 1 -20 -20 V124 a20 20 0 0 1 20 -20 z'" \
  -fill '#c9d6f5' -draw "path 'M296 104 v52 a16 16 0 0 0 16 16 h52 z'" \
  -fill '#9fb4e6' -draw "roundrectangle 176,208 328,228 10,10" -draw "roundrectangle 176,256 292,276 10,10" \
  -draw "roundrectangle 176,304 316,324 10,10" \
  -fill '#7b5ad6' -stroke white -strokewidth 16 -draw "circle 352,360 352,420" \
  -fill none -stroke white -strokewidth 18 -draw "stroke-linecap round stroke-linejoin round path 'M324 360 l20 20 l36 -40'" \
  PNG32:"$work/512.png"
for size in 16 24 32 48 64 128 256 512; do
  convert "$work/512.png" -filter Lanczos -resize "${size}x${size}" -strip PNG32:"$size.png"
done
