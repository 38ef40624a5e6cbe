#!/usr/bin/env python3
"""Fails on any #include that runs the wrong way across the layers of the source tree.

The libraries build on each other in one line, each seeing only the layers below it:

    base <- vector <- product <- dsp <- plugin <- ui/sk <- ui/text <- ui/drawing <- ui/render <- ui/layout
         <- ui/controls <- ui/sketch <- ui/presets <- ui/editor <- the plug-in target (target/)

base/ includes nothing of ours, so every layer may use it. Two rules hold within a layer: ui/sk/impl/ is
the Sk layer's machinery, which no other library includes (tests and benchmarks may, to watch it through
a device of their own); the editor's services in the sub-folders of ui/editor/ never include the editor's
own files at its top, so the editor is the one place that knows them all. Tests and benchmarks under
tests/<layer>/ and bench/<layer>/ may include the layer they test and anything below it; the test support
under tests/support/<layer>/ follows the rules of its layer, and its headers are included by the layer's
path (the pixel check of tests/support/ui/sk/ as "ui/sk/PixelCheck.h"), so a test includes no support of
a layer above its own. The developer tools in tools/ may include every library, but not the plug-in
target.

Usage: check_layering.py <source root>   (lists each offending file and line, exits 1)
"""

import pathlib
import re
import sys

# Layers from the bottom up; a layer may include itself and any layer before it.
CHAIN = ["base", "vector", "product", "dsp", "plugin", "ui/sk", "ui/text", "ui/drawing", "ui/render",
         "ui/layout", "ui/controls", "ui/sketch", "ui/presets", "ui/editor", "target"]

# Layers outside the chain: what each may include (besides itself).
SIDE_LAYERS = {
    "tools": CHAIN[:CHAIN.index("ui/editor") + 1],
}

SK_MACHINERY = "ui/sk/impl/"
EDITOR = "ui/editor/"

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
SCANNED_FOLDERS = ["base", "vector", "product", "dsp", "plugin", "ui", "target", "tools", "tests", "bench"]
# Fixtures of this check's own test hold wrong-way includes on purpose.
SKIPPED_FOLDERS = ["tests/layering"]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of_path(path):
    """The layer that owns a path relative to the source root (a file or an include target)."""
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
    if to_layer in SIDE_LAYERS:
        return False
    return CHAIN.index(to_layer) <= CHAIN.index(from_layer)


def is_editor_service(path):
    return path.startswith(EDITOR) and "/" in path[len(EDITOR):]


def within_layer_offence(relative, included):
    """What a library file may not include although the layers allow it, or None."""
    if relative.startswith(("tests/", "bench/")):
        return None
    if included.startswith(SK_MACHINERY) and not relative.startswith("ui/sk/"):
        return "ui/sk/impl"
    if is_editor_service(relative) and included.startswith(EDITOR) and not is_editor_service(included):
        return "ui/editor"
    return None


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
                included = match.group(1)
                to_layer = layer_of_path(included)
                if to_layer is not None and not allowed(from_layer, to_layer):
                    yield f"{relative}:{number}: {from_layer} includes {included} ({to_layer})"
                    continue
                private = within_layer_offence(relative, included)
                if private is not None:
                    source = relative.rsplit("/", 1)[0] if from_layer == "ui/editor" else from_layer
                    yield f"{relative}:{number}: {source} includes {included} ({private})"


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
