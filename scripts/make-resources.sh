#!/usr/bin/env bash
# Regenerates the committed resources (the artwork, its translations and the three fonts) from
# their generators and sources in resources/, then checks them. Look at the change before committing:
# resources/tools/preview_drawing.py renders the artwork to a PNG.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Debian's Python: the one with python3-fonttools (an earlier python3 on PATH may lack it).
python=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

"$python" "$root/resources/tools/build_drawing.py"
"$python" "$root/resources/tools/build_fonts.py"
"$python" "$root/resources/tools/check_resources.py" format
git -C "$root" status --short -- resources
