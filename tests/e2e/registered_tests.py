"""The test entries CTest has registered in a build folder, as `ctest --show-only=json-v1` lists them."""

import json
import subprocess

XVFB_WRAPPERS = ("with-xvfb.sh", "xvfb-case.sh")


class Entry:
    def __init__(self, test):
        self.name = test["name"]
        self.command = test.get("command", [])
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        self.labels = properties.get("LABELS", [])
        self.environment = properties.get("ENVIRONMENT", [])

    def gtest_filter(self):
        """The --gtest_filter value of the command, or None."""
        for argument in self.command:
            if argument.startswith("--gtest_filter="):
                return argument[len("--gtest_filter="):]
        return None

    def gtest_program(self):
        """The GoogleTest program the command runs: the argument before its first --gtest_ option."""
        for i, argument in enumerate(self.command):
            if argument.startswith("--gtest_") and i > 0:
                return self.command[i - 1]
        return None

    def under_xvfb(self):
        return any(argument.endswith(wrapper) for argument in self.command for wrapper in XVFB_WRAPPERS)

    def variables(self):
        """What the command sets for the program: `env` assignments in the command and the ENVIRONMENT property."""
        found = dict(v.split("=", 1) for v in self.environment if "=" in v)
        program = self.gtest_program()
        for argument in self.command:
            if argument == program:
                break
            if "=" in argument and not argument.startswith("/"):
                name, value = argument.split("=", 1)
                found[name] = value
        return found


def entries(build_folder):
    listing = subprocess.run(["ctest", "--test-dir", build_folder, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True, timeout=600).stdout
    return [Entry(test) for test in json.loads(listing)["tests"]]


def listed_cases(program, gtest_filter=None):
    """The full names (Suite.Case) of a GoogleTest program's cases, those matching the filter when given."""
    argv = [program, "--gtest_list_tests"] + ([f"--gtest_filter={gtest_filter}"] if gtest_filter else [])
    out = subprocess.run(argv, check=True, capture_output=True, text=True, timeout=600,
                         env={"DISPLAY": ":none", "PATH": "/usr/bin:/bin"}).stdout
    cases, suite = [], None
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        else:
            cases.append(suite + line.split("#")[0].strip())
    return cases
