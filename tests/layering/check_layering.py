#!/usr/bin/env python3
"""Fails on any #include that runs the wrong way across the layers of the source tree.

base/ includes nothing of ours, so every layer may use it (a library that does links qvn_base). Beyond
it, each library sees the headers of the libraries it links and of what those link in turn, as its
CMake target does; USES below names the libraries each layer links, so a layer may include itself and
every layer it reaches through them:

    vector                          ui/sk
    product     <- vector           ui/text     <- ui/sk, product
    dsp         <- product          ui/drawing  <- ui/sk, product
    plugin      <- dsp              ui/render   <- ui/text, ui/drawing
                                    ui/layout   <- ui/render
                                    ui/controls <- ui/render, plugin
    ui/sketch, ui/presets <- ui/controls
    ui/editor   <- ui/presets, ui/sketch, ui/layout
    the plug-in target (target/) <- ui/editor;   the developer tools (tools/) <- ui/editor

So the drawing layers below ui/controls never include the processor (plugin/), and ui/controls,
ui/sketch and ui/presets never include ui/layout. Two rules hold within a layer: ui/sk/impl/ is the Sk
layer's machinery, which no other library includes (tests and benchmarks may, to watch it through a
device of their own); the editor's services in the sub-folders of ui/editor/ never include the editor's
own files at its top, so the editor is the one place that knows them all. Tests and benchmarks under
tests/<layer>/ and bench/<layer>/ follow the rules of the layer they test; the test support under
tests/support/<layer>/ follows the rules of its layer, and its headers are included by the layer's path
(the pixel check of tests/support/ui/sk/ as "ui/sk/PixelCheck.h"), so a test includes no support of a
layer it may not use. Nothing but their own files and tests includes the tools or the plug-in target.

Usage: check_layering.py <source root>   (lists each offending file and line, exits 1)
"""

import pathlib
import re
import sys

BASE = "base"

# The layers each layer's library links besides base, as its CMake target does (leaving out those its
# target also names but reaches through another anyway).
USES = {
    BASE: [],
    "vector": [],
    "product": ["vector"],
    "dsp": ["product"],
    "plugin": ["dsp"],
    "ui/sk": [],
    "ui/text": ["ui/sk", "product"],
    "ui/drawing": ["ui/sk", "product"],
    "ui/render": ["ui/text", "ui/drawing"],
    "ui/layout": ["ui/render"],
    "ui/controls": ["ui/render", "plugin"],
    "ui/sketch": ["ui/controls"],
    "ui/presets": ["ui/controls"],
    "ui/editor": ["ui/presets", "ui/sketch", "ui/layout"],
    "target": ["ui/editor"],
    "tools": ["ui/editor"],
}


def reachable(layer):
    """The layers a layer may include: itself, base and all it reaches through USES."""
    seen = {layer, BASE}
    waiting = [layer]
    while waiting:
        for used in USES[waiting.pop()]:
            if used not in seen:
                seen.add(used)
                waiting.append(used)
    return seen


ALLOWED = {layer: reachable(layer) for layer in USES}

SK_MACHINERY = "ui/sk/impl/"
EDITOR = "ui/editor/"

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
SCANNED_FOLDERS = ["base", "vector", "product", "dsp", "plugin", "ui", "target", "tools", "tests", "bench"]
# Fixtures of this check's own test hold wrong-way includes on purpose.
SKIPPED_FOLDERS = ["tests/layering"]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of_path(path):
    """The layer that owns a path relative to the source root (a file or an include target)."""
    for layer in sorted(USES, key=len, reverse=True):
        if path.startswith(layer + "/"):
            return layer
    return None


def layer_of_file(relative):
    """The layer whose rules a source file follows: tests and benchmarks take their folder's."""
    parts = relative.split("/", 1)
    if parts[0] in ("tests", "bench") and len(parts) == 2:
        return layer_of_path(parts[1].removeprefix("support/"))
    return layer_of_path(relative)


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
                if to_layer is not None and to_layer not in ALLOWED[from_layer]:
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
