#!/usr/bin/env python3
"""The README's example commands name only files that exist after the build and the demo.

Usage: check_readme_commands.py <source root> <build folder>

Every argument of a command line in the README's code blocks that names a path under build/ or
$HOME is checked: a path under build/demo/ that a command reads must be one scripts/demo.sh writes,
a bundle under $HOME must be one the demo installs, any other build/ path must exist in the build
folder, and an input file elsewhere must exist in the source tree. A command's output file is not
checked.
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


def problems(root, build):
    readme = (root / "README.md").read_text()
    written, installed = demo_writes((root / "scripts" / "demo.sh").read_text())
    found = []
    for line in code_block_lines(readme):
        if not line:
            continue
        words = shlex.split(line)
        outputs, inputs = set(), set()
        if "process" in words:
            at = words.index("process")
            inputs, outputs = {at + 1}, {at + 2}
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
