#!/usr/bin/env bash
# Draws the three alert icons (70 x 70 RGBA PNG) into resources/images/ with ImageMagick 6.
# Each icon is drawn at four times its size and scaled down, which gives clean edges.
# The glyphs come from the embedded Source Sans Pro Bold face. Run by hand after a change;
# the PNG files are committed and embedded by the build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/resources/images"
font="$root/resources/fonts/SourceSansPro-Bold.ttf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

size=280 # drawing size, 4 x 70

# A glossy round badge: gradient body lit from above, darker rim, soft highlight and a white glyph
# with a faint shadow. Arguments: output, light colour, dark colour, rim colour, glyph, glyph size,
# glyph vertical offset.
badge()
{
    local target=$1 light=$2 dark=$3 rim=$4 glyph=$5 glyphSize=$6 glyphOffset=$7

    convert -size 420x420 "radial-gradient:$light-$dark" -crop ${size}x${size}+70+120 +repage "$work/body.png"
    convert -size ${size}x${size} xc:black -fill white -draw "circle 140,140 140,10" "$work/disc.png"
    convert "$work/body.png" "$work/disc.png" -alpha off -compose CopyOpacity -composite "$work/badge.png"

    convert -size 190x100 gradient:'gray(62%)'-'gray(3%)' \
        \( -size 190x100 xc:black -fill white -draw "ellipse 95,50 92,48 0,360" -blur 0x2 \) \
        -compose Multiply -composite "$work/glossalpha.png"
    convert -size 190x100 xc:white "$work/glossalpha.png" -alpha off -compose CopyOpacity -composite "$work/gloss.png"

    convert "$work/badge.png" \
        -fill none -stroke "$rim" -strokewidth 7 -draw "circle 140,140 140,14" \
        "$work/gloss.png" -geometry +45+24 -compose Over -composite \
        \( -size ${size}x${size} xc:none -font "$font" -pointsize "$glyphSize" -gravity center \
           -fill "rgba(0,0,0,0.35)" -annotate +4+$((glyphOffset + 6)) "$glyph" -blur 0x5 \) \
        -compose Over -composite \
        -font "$font" -pointsize "$glyphSize" -gravity center -fill white -stroke none \
        -annotate +0+"$glyphOffset" "$glyph" \
        -filter Lanczos -resize 70x70 -strip -depth 8 -define png:color-type=6 "$target"
}

badge "$out/alert_question.png" '#8ee88a' '#1f8f32' '#16661f' '?' 190 12
badge "$out/alert_info.png" '#b5e6ff' '#2f9be0' '#1f6fa8' 'i' 200 8

# The warning triangle: a dark rim with round corners, an amber body lighter at the top and a black
# exclamation mark.
triangleOuter="140,22 268,250 12,250"
triangleInner="140,52 243,236 37,236"
convert -size ${size}x${size} xc:none -fill '#3b2a00' -stroke '#3b2a00' -strokewidth 22 \
    -draw "stroke-linejoin round polygon $triangleOuter" "$work/rim.png"
convert -size ${size}x${size} gradient:'#ffd75a'-'#f29b00' "$work/amber.png"
convert -size ${size}x${size} xc:black -fill white -stroke white -strokewidth 10 \
    -draw "stroke-linejoin round polygon $triangleInner" "$work/innermask.png"
convert "$work/amber.png" "$work/innermask.png" -alpha off -compose CopyOpacity -composite "$work/inner.png"
convert "$work/rim.png" "$work/inner.png" -compose Over -composite \
    -fill black -stroke none \
    -draw "path 'M 127,108 L 153,108 L 148,190 L 132,190 Z'" \
    -draw "stroke-linejoin round stroke black stroke-width 8 polygon 127,108 153,108 148,190 132,190" \
    -draw "circle 140,214 140,200" \
    -filter Lanczos -resize 70x70 -strip -depth 8 -define png:color-type=6 "$out/alert_warning.png"

identify "$out"/alert_*.png
