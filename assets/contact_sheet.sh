#!/bin/sh
# Contact sheet of the generated pictures, to look at after changing the asset program.
#   assets/contact_sheet.sh <build folder> <output.png>
# Needs ImageMagick (montage, convert).
set -eu
build=${1:?build folder}
out=${2:?output png}
res="$build/Kelvara/Resources"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The two package pictures, read back from the package itself.
"$(dirname "$0")/unpack_datas.py" "$build/datas" "$tmp"

# A sample print: a photo-coloured rectangle seen through the vignetting and the frame.
convert -size 1216x1252 gradient:'#4a78b8'-'#f0b070' \
    \( -size 1216x460 gradient:'#3c6a30'-'#16280f' \) -geometry +0+792 -composite "$tmp/photo.png"
convert -size 1400x1700 xc:black "$tmp/photo.png" -geometry +92+96 -composite \
    "$tmp/vignettage-01.png" -compose multiply -composite \
    "$tmp/model-04.png" -compose over -composite -resize 25% "$tmp/print.png"
# The frame thumbnail with the red mark where the last development frame puts it.
convert "$tmp/model-04.png" -background '#8e5e1d' -flatten -resize 150x182\! "$tmp/thumb.png"
convert -size 150x182 xc:'rgb(190,0,39)' \( "$res/croix-mask.jpg" -negate \) -compose copy_opacity -composite \
    "$tmp/mark.png"
convert "$tmp/thumb.png" \( "$tmp/mark.png" -crop 50x32+0+0 +repage \) -geometry +100+150 -compose over -composite \
    -filter point -resize 200% "$tmp/thumb-mark.png"
# The icon and the splash as the shaped windows show them, over a desktop-like grey.
for pair in "zorvik-icone256 zorvik-icone256-mask" "splashScreen1 splashScreen-mask" \
            "thumbrotation thumbrotationmask" "thumbrotation-high thumbrotation-highmask"; do
    set -- $pair
    size=$(identify -format '%wx%h' "$res/$1.jpg")
    convert -size "$size" xc:'#5a6a7a' "$res/$1.jpg" \( "$res/$2.jpg" -colorspace gray -negate \) \
        -composite "$tmp/$1-shaped.png"
done
for f in thumbrotation thumbrotation-high; do
    convert "$tmp/$f-shaped.png" -filter point -resize 400% "$tmp/$f-shaped.png"
done
convert "$res/vexaZone-message.jpg" "$res"/vexaZone-0?.jpg +append -filter point -resize 300% "$tmp/progress.png"

montage -background '#404040' -fill white -font DejaVu-Sans -pointsize 11 -label '%f' -geometry +8+8 -tile 3x \
    "$tmp/zorvik-icone256-shaped.png" "$res/zorvik-icone256-mask.jpg" "$tmp/thumbrotation-shaped.png" \
    "$tmp/splashScreen1-shaped.png" "$res/splashScreen-mask.jpg" "$tmp/thumbrotation-high-shaped.png" \
    "$tmp/print.png" "$tmp/thumb-mark.png" "$tmp/vignettage-01.png[25%]" \
    "$res/noisesNB.jpg[50%]" "$res/croix-mask.jpg" "$tmp/progress.png" "$out"
