#!/usr/bin/env bash
# The system's main job: installs what is missing, builds, and shows what the build holds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
echo "Libraries:"; ls "$root/build/lib" | sed 's/^/  /'
echo "Programs:"; ls "$root/build/bin" | grep -v '^tests$' | sed 's/^/  /' || true
