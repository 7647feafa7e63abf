#!/usr/bin/env bash
# Draws the About window's logo (300 x 200 RGBA PNG, transparent background) into
# resources/images/logo.png with ImageMagick 6: a round mark with level bars above the word
# "Quorvel" set in the embedded Source Sans Pro Bold face. Drawn at four times its size and
# scaled down for clean edges. Run by hand after a change; the PNG is committed and embedded.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/resources/images"
font="$root/resources/fonts/SourceSansPro-Bold.ttf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

w=1200
h=800
navy='#1d2f5c'
light='#6f8fe8'
dark='#2c4aa8'

# The mark: a disc in a diagonal blue gradient carrying seven white level bars, a nod to the
# maker's audio software.
convert -size ${w}x${h} xc:black -fill white -draw "circle 600,250 600,80" "$work/discalpha.png"
convert -size 1600x1600 "gradient:$light-$dark" -rotate -60 -gravity center -crop ${w}x${h}+0+0 +repage \
    "$work/discfill.png"
convert "$work/discfill.png" "$work/discalpha.png" -alpha off -compose CopyOpacity -composite "$work/disc.png"

bars=""
x=462
for level in 70 130 190 250 170 110 60; do
    top=$((250 - level / 2))
    bottom=$((250 + level / 2))
    bars="$bars roundrectangle $x,$top $((x + 24)),$bottom 12,12"
    x=$((x + 40))
done
convert "$work/disc.png" -fill white -stroke none -draw "$bars" "$work/mark.png"

# Mark and word over a soft shadow that follows their outline.
convert -size ${w}x${h} xc:none "$work/mark.png" -compose Over -composite \
    -font "$font" -pointsize 230 -gravity north -fill "$navy" -annotate +0+450 "Quorvel" \
    "$work/front.png"
convert "$work/front.png" -alpha extract -blur 0x10 -background black -alpha shape \
    -channel A -evaluate multiply 0.28 +channel "$work/shadow.png"
convert -size ${w}x${h} xc:none "$work/shadow.png" -geometry +0+10 -compose Over -composite \
    "$work/front.png" -compose Over -composite "$work/big.png"

convert "$work/big.png" -filter Lanczos -resize 300x200! -depth 8 -define png:color-type=6 -strip "$out/logo.png"
echo "Wrote $out/logo.png"
