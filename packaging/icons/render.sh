#!/usr/bin/env bash
# Renders the PNG sizes of the icon theme from tillwick.svg (needs rsvg-convert,
# Debian's librsvg2-bin). The PNGs are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
for s in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "${s}x${s}"
  rsvg-convert -w "$s" -h "$s" tillwick.svg -o "${s}x${s}/tillwick.png"
done
