#!/usr/bin/env python3
"""The README's and ARCHITECTURE.md's commands and source paths name only files that exist.

Usage: check_readme_commands.py <source root> <build folder>

Every argument of a command line in the documents' code blocks that names a path under build/ or
$HOME is checked: a path under build/demo/ that a command reads must be one scripts/demo.sh writes,
a bundle under $HOME must be one the demo installs, any other build/ path must exist in the build
folder, and an input file elsewhere must exist in the source tree. A command's output file (the
second file after `process` or `qvn_render_wav`) is not checked. Every word in backquotes that
starts with a top-level source folder (`tools/`, `tests/e2e/xsession.py`) must name a file or
folder of the source tree, or the stem of a file there (`bench/base/MallocCounter`); an include
name in double quotes ("dsp/X.h") is not a path.
"""
import pathlib
import re
import shlex
import sys


def code_block_lines(readme):
    inside = False
    for line in readme.splitlines():
        if line.startswith("```"):
            inside = not inside
        elif inside and line.strip():
            yield line.split("#", 1)[0].strip()


def demo_writes(demo_script):
    """Files the demo writes into build/demo/, and folders it installs bundles into under $HOME."""
    written = set(re.findall(r'"\$demo/([^"$]+)"', demo_script))
    installed = set(re.findall(r'cp -R [^\n]* "\$HOME/([^"/]+)/"', demo_script))
    return written, installed


DOCUMENTS = ("README.md", "ARCHITECTURE.md")


def source_folders(root):
    """The source tree's top-level folders, leaving out build folders kept inside it (build/, build-asan/)."""
    return {entry.name for entry in root.iterdir()
            if entry.is_dir() and not entry.name.startswith((".", "build"))}


def quoted_source_paths(document, folders):
    for quoted in re.findall(r"`([^`\n]+)`", document):
        for word in quoted.split():
            if "/" in word and "<" not in word and word.split("/", 1)[0] in folders:
                yield word


def names_source_entry(root, path):
    entry = root / path
    return entry.exists() or any(entry.parent.glob(entry.name + ".*"))


def problems(root, build):
    found = []
    folders = source_folders(root)
    for name in DOCUMENTS:
        document = (root / name).read_text()
        found += [f"{name}: {problem}" for problem in command_problems(root, build, document)]
        found += [f"{name}: {path}: not in the source tree"
                  for path in quoted_source_paths(document, folders) if not names_source_entry(root, path)]
    return found


def command_problems(root, build, document):
    written, installed = demo_writes((root / "scripts" / "demo.sh").read_text())
    found = []
    for line in code_block_lines(document):
        if not line:
            continue
        words = shlex.split(line)
        outputs, inputs = set(), set()
        if "process" in words:
            at = words.index("process")
            inputs, outputs = {at + 1}, {at + 2}
        renderers = [index for index, word in enumerate(words) if word.endswith("qvn_render_wav")]
        if renderers:
            inputs, outputs = {renderers[0] + 1}, {renderers[0] + 2}
        for index, word in enumerate(words):
            if index in outputs:
                continue
            if word.startswith("$HOME/"):
                folder = word[len("$HOME/"):].split("/", 1)[0]
                if folder not in installed:
                    found.append(f"{word}: the demo installs nothing into $HOME/{folder}")
            elif word.startswith("build/demo/"):
                if word[len("build/demo/"):] not in written:
                    found.append(f"{word}: scripts/demo.sh does not write it")
            elif word.startswith("build/"):
                if not (build / word[len("build/"):]).exists():
                    found.append(f"{word}: not in the build folder")
            elif index in inputs and not (root / word).exists():
                found.append(f"{word}: no such input file")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    found = problems(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]))
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
