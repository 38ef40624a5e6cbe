#!/usr/bin/env python3
"""Fails on any #include that runs the wrong way across the layers of the source tree.

The libraries build on each other in one line, each seeing only the layers below it:

    vector <- product <- dsp <- plugin <- ui/render <- ui/controls <- ui/sketch <- ui/presets
           <- ui/editor <- the plug-in target (plugin/target/)

The triple buffer ui/render/QVNDataMover.h is a layer of its own that includes nothing of ours,
so the processor library may use it. Tests and benchmarks under tests/<layer>/ and bench/<layer>/
may include the layer they test and anything below it; the test support under tests/support/<layer>/
follows the rules of its layer, and its headers are included by the layer's path (the pixel check of
tests/support/ui/render/ as "ui/render/PixelCheck.h"), so a test includes no support of a layer above
its own. The developer tools in tools/ may include every library, but not the plug-in target.

Usage: check_layering.py <source root>   (lists each offending file and line, exits 1)
"""

import pathlib
import re
import sys

# Layers from the bottom up; a layer may include itself and any layer before it.
CHAIN = ["vector", "product", "dsp", "plugin", "ui/render", "ui/controls", "ui/sketch", "ui/presets",
         "ui/editor", "plugin/target"]

# Layers outside the chain: what each may include (besides itself).
SIDE_LAYERS = {
    "ui/render/QVNDataMover.h": [],
    "tools": CHAIN[:CHAIN.index("ui/editor") + 1] + ["ui/render/QVNDataMover.h"],
}

# Where the data mover sits in the chain for its users: plugin and everything above may use it.
DATA_MOVER_USERS_FROM = "plugin"

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
SCANNED_FOLDERS = ["vector", "product", "dsp", "plugin", "ui", "tools", "tests", "bench"]
# Fixtures of this check's own test hold wrong-way includes on purpose.
SKIPPED_FOLDERS = ["tests/layering"]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of_path(path):
    """The layer that owns a path relative to the source root (a file or an include target)."""
    if path == "ui/render/QVNDataMover.h":
        return path
    for layer in sorted(CHAIN, key=len, reverse=True):
        if path.startswith(layer + "/"):
            return layer
    if path.startswith("tools/"):
        return "tools"
    return None


def layer_of_file(relative):
    """The layer whose rules a source file follows: tests and benchmarks take their folder's."""
    parts = relative.split("/", 1)
    if parts[0] in ("tests", "bench") and len(parts) == 2:
        inside = parts[1].removeprefix("support/")
        return layer_of_path(inside) or ("tools" if inside.startswith("tools/") else None)
    return layer_of_path(relative)


def allowed(from_layer, to_layer):
    if from_layer == to_layer:
        return True
    if from_layer in SIDE_LAYERS:
        return to_layer in SIDE_LAYERS[from_layer]
    if to_layer == "ui/render/QVNDataMover.h":
        return CHAIN.index(from_layer) >= CHAIN.index(DATA_MOVER_USERS_FROM)
    if to_layer in SIDE_LAYERS:
        return False
    return CHAIN.index(to_layer) <= CHAIN.index(from_layer)


def offences(root):
    for folder in SCANNED_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            if any(relative.startswith(skipped + "/") for skipped in SKIPPED_FOLDERS):
                continue
            from_layer = layer_of_file(relative)
            if from_layer is None:
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                to_layer = layer_of_path(match.group(1))
                if to_layer is not None and not allowed(from_layer, to_layer):
                    yield f"{relative}:{number}: {from_layer} includes {match.group(1)} ({to_layer})"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = list(offences(pathlib.Path(sys.argv[1])))
    for offence in found:
        print(offence)
    if found:
        print(f"{len(found)} include(s) against the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
