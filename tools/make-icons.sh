#!/usr/bin/env bash
# Makes the menu icons from the program's own rendering: a square cut from
# the README's picture of the default terrain (docs/images/terrain.png, taken
# by tools/screenshots.sh) around the cliff between the set's dark basin and
# the sky, scaled to each size of the hicolor theme; then the Windows icon,
# one .ico holding all those sizes, which the Windows program and its
# installer carry. Neither the PNGs nor the .ico carry timestamps, so the
# same picture always gives the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
app_id=org.vellacor.vellacor
source=docs/images/terrain.png
sizes=(16 24 32 48 64 128 256)
pngs=()
for size in "${sizes[@]}"; do
  directory=share/icons/hicolor/${size}x${size}/apps
  mkdir -p "$directory"
  convert "$source" -crop 320x320+160+40 +repage -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "$directory/$app_id.png"
  echo "wrote $directory/$app_id.png"
  pngs+=("$directory/$app_id.png")
done
# The largest size is stored as a PNG inside the .ico, the others as bitmaps.
convert "${pngs[@]}" -define png:exclude-chunks=date,time "share/icons/$app_id.ico"
echo "wrote share/icons/$app_id.ico"
