#!/usr/bin/env bash
# Renders the application icon from quillmar-app-icon.svg: the packaged PNG and the Windows icon
# with its seven sizes (PNG-compressed entries). Needs rsvg-convert (librsvg2-bin).
#   render-icons.sh PNG_OUT ICO_OUT
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
svg="$here/quillmar-app-icon.svg"
png_out="$1"
ico_out="$2"
sizes=(16 24 32 48 64 128 256)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rsvg-convert -w 512 -h 512 -o "$work/app.png" "$svg"
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$svg"
done

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }

{
  # ICONDIR: reserved, type 1 (icon), image count.
  le16 0; le16 1; le16 ${#sizes[@]}
  offset=$((6 + 16 * ${#sizes[@]}))
  for size in "${sizes[@]}"; do
    bytes=$(stat -c %s "$work/$size.png")
    # ICONDIRENTRY: width and height (0 means 256), no palette, reserved, 1 plane, 32 bits.
    le16 $(( (size % 256) | ((size % 256) << 8) )); le16 0; le16 1; le16 32
    le32 "$bytes"; le32 "$offset"
    offset=$((offset + bytes))
  done
  for size in "${sizes[@]}"; do
    cat "$work/$size.png"
  done
} > "$work/app.ico"

mkdir -p "$(dirname "$png_out")" "$(dirname "$ico_out")"
cp "$work/app.png" "$png_out"
cp "$work/app.ico" "$ico_out"
