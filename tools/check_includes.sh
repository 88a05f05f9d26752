#!/usr/bin/env bash
# Each library sees only the headers of the libraries it links, so an include that climbs
# a layer does not build, except through a relative path. This refuses those.
set -u
cd "${1:-$(dirname "$0")/..}"
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]*\.\./' \
    --include='*.cpp' --include='*.h' --include='*.hpp' src tests bench fuzz)
if [ -n "$found" ]; then
    echo "Includes that climb a folder (include by the library's own path instead):"
    echo "$found"
    exit 1
fi
echo "No include climbs a folder."
