#!/usr/bin/env python3
"""Every bounded wait of the end-to-end and display tests allows for a loaded machine drawing with software
OpenGL: a poll that ends as soon as its condition holds, bounded by at least a minute, never a fixed sleep.

Usage: check_wait_bounds.py <source root>

Reads tests/e2e/*.py (a timeout given as a number below the floor; a sleep outside xsession.wait_for),
tests/e2e/*.sh (a poll bounded by a count of sleeps, which a loaded machine stretches unpredictably, or by
fewer seconds than the floor) and the C++ tests (a deadline or waitUntil limit in seconds below the floor).
"""

import ast
import pathlib
import re
import sys

FLOOR_SECONDS = 60
# Names of the Python waits whose third positional argument is the timeout.
WAITS_WITH_POSITIONAL_TIMEOUT = {"wait_for", "expect"}


def number(node):
    return node.value if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)) else None


def python_problems(path):
    tree = ast.parse(path.read_text(), str(path))
    problems = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Call):
            name = node.func.attr if isinstance(node.func, ast.Attribute) else getattr(node.func, "id", "")
            bounds = [k.value for k in node.keywords if k.arg == "timeout"]
            if name in WAITS_WITH_POSITIONAL_TIMEOUT and len(node.args) >= 3:
                bounds.append(node.args[2])
            for bound in bounds:
                value = number(bound)
                if value is not None and value < FLOOR_SECONDS:
                    problems.append(f"{path.name}:{node.lineno}: {name}() bounded by {value} s")
            if name == "sleep" and path.name != "xsession.py":
                problems.append(f"{path.name}:{node.lineno}: a fixed sleep")
        if isinstance(node, (ast.FunctionDef, ast.Lambda)):
            arguments = node.args
            for argument, default in zip(arguments.args[len(arguments.args) - len(arguments.defaults):],
                                         arguments.defaults):
                value = number(default)
                if argument.arg == "timeout" and value is not None and value < FLOOR_SECONDS:
                    problems.append(f"{path.name}:{node.lineno}: timeout defaults to {value} s")
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "PATIENCE" for t in node.targets):
            value = number(node.value)
            if value is None or value < FLOOR_SECONDS:
                problems.append(f"{path.name}:{node.lineno}: PATIENCE is {value}")
    return problems


def shell_problems(path):
    problems = []
    for lineno, line in enumerate(path.read_text().splitlines(), 1):
        if re.search(r"for\s+\w+\s+in\s+\$\(seq\b", line):
            problems.append(f"{path.name}:{lineno}: a poll bounded by a count of sleeps")
        for seconds in re.findall(r"SECONDS\s*\+\s*(\d+)", line):
            if int(seconds) < FLOOR_SECONDS:
                problems.append(f"{path.name}:{lineno}: a poll bounded by {seconds} s")
    return problems


CPP_BOUND = re.compile(r"(?:waitUntil\(.*|steady_clock::now\(\)\s*\+\s*|limit\s*=\s*)std::chrono::seconds\((\d+)\)")


def cpp_problems(root, path):
    problems = []
    for lineno, line in enumerate(path.read_text().splitlines(), 1):
        for seconds in CPP_BOUND.findall(line):
            if int(seconds) < FLOOR_SECONDS:
                problems.append(f"{path.relative_to(root)}:{lineno}: a wait bounded by {seconds} s")
    return problems


def main():
    root = pathlib.Path(sys.argv[1])
    e2e = root / "tests" / "e2e"
    problems = []
    for path in sorted(e2e.glob("*.py")):
        problems += python_problems(path)
    for path in sorted(e2e.glob("*.sh")):
        problems += shell_problems(path)
    for path in sorted((root / "tests").rglob("*")):
        if path.suffix in (".cpp", ".h") and "layering" not in path.parts:
            problems += cpp_problems(root, path)
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(problems)} wait(s) bounded below {FLOOR_SECONDS} s or by a fixed sleep")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
