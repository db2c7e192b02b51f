#!/usr/bin/env bash
# Installs the build's five TWAIN data sources where TWAIN managers look for sources:
#
#   scripts/install-twain-sources.sh [BUILD_DIR] [DEST]
#
# BUILD_DIR defaults to build/, DEST to /usr/local/lib/twain/Tervana (writing there needs
# root). The sources are copied, not linked: a conforming Linux manager skips symbolic links.
# An installed source still loads this build's libraries and, with no "DriverPath64" in the
# registry stand-in and no "run-here" beside the host program, this build's access layer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
dest=${2:-/usr/local/lib/twain/Tervana}
products="T5516 T5513 T5512 T5510 T5515"

for p in $products; do
  source="$build/lib/twain/$p/QarnTwain$p.ds"
  if [ ! -f "$source" ]; then
    echo "install-twain-sources: $source is missing; build first (scripts/build.sh)" >&2
    exit 1
  fi
done
# The folder decides which code TWAIN hosts run: nobody but its owner may write it.
install -d -m 0755 "$dest"
for p in $products; do
  install -m 0644 "$build/lib/twain/$p/QarnTwain$p.ds" "$dest/QarnTwain$p.ds"
  echo "installed $dest/QarnTwain$p.ds"
done
