#!/usr/bin/env bash
# Draws the About box's product picture (about.png) with ImageMagick and the
# DejaVu fonts: a row of squares that grow from a coarse pixel to a smooth
# disc, beside the product name. Run it again after changing the drawing; the PNG is checked in so that
# building needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
fonts=/usr/share/fonts/truetype/dejavu
/usr/bin/convert -size 470x150 gradient:'#fdfdfd-#dfe6ee' \
  -fill '#2f5d8a' -draw 'rectangle 28,83 40,95' \
  -fill '#3a6e9f' -draw 'roundrectangle 50,77 74,101 4,4' \
  -fill '#4a82b6' -draw 'roundrectangle 84,69 120,105 10,10' \
  -fill '#5b97cc' -draw 'circle 152,87 152,63' \
  -font "$fonts/DejaVuSans-Bold.ttf" -pointsize 40 -fill '#1f3550' -annotate +190+90 'Grandix 3' \
  -font "$fonts/DejaVuSans.ttf" -pointsize 14 -fill '#4d5d70' -annotate +192+116 'High quality image enlargement' \
  -strip -define png:exclude-chunks=date,time PNG32:about.png
