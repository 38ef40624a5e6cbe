#!/usr/bin/env python3
"""Each GoogleTest case is registered with CTest once, where it can run, so a green run ends with its summary
and no list of tests that did not run.

Usage: check_test_registration.py <build folder>

Fails when a case of a test program runs in two entries (say headless, where it skips, and again under
Xvfb) or in none; when a case runs outside Xvfb without DISPLAY=:none (JUCE would attach to display :0) or
without QVN_REQUIRE_DISPLAY and QVN_REQUIRE_GL (a case that needs a display would skip instead of failing);
and when an entry under Xvfb is not labelled gl.
"""

import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import registered_tests  # noqa: E402

REQUIRED_HEADLESS = {"DISPLAY": ":none", "QVN_REQUIRE_DISPLAY": "1", "QVN_REQUIRE_GL": "1"}


def main():
    entries = [e for e in registered_tests.entries(sys.argv[1]) if e.gtest_filter() is not None]
    problems = []
    runs = collections.defaultdict(list)  # (program, case) -> entries running it
    programs = set()
    for entry in entries:
        program = entry.gtest_program()
        programs.add(program)
        gtest_filter = entry.gtest_filter()
        # A discovered entry names its one case; a pattern is expanded by the program.
        plain = not any(c in gtest_filter for c in "*?:-")
        for case in [gtest_filter] if plain else registered_tests.listed_cases(program, gtest_filter):
            runs[(program, case)].append(entry.name)
        variables = entry.variables()
        if entry.under_xvfb():
            if "gl" not in entry.labels:
                problems.append(f"{entry.name}: runs under Xvfb but is not labelled gl")
        else:
            missing = [f"{k}={v}" for k, v in REQUIRED_HEADLESS.items() if variables.get(k) != v]
            if missing:
                problems.append(f"{entry.name}: runs headless without {' '.join(missing)}")

    for program in sorted(programs):
        for case in registered_tests.listed_cases(program):
            names = runs.get((program, case), [])
            if len(names) != 1 and not any(part.startswith("DISABLED_") for part in case.split(".")):
                where = ", ".join(names) if names else "no entry"
                problems.append(f"{os.path.basename(program)} {case}: registered {len(names)} times ({where})")

    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(runs)} cases of {len(programs)} programs in {len(entries)} entries; {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
