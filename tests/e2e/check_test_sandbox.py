#!/usr/bin/env python3
"""The tests that draw text see only the project's fonts and a home of their own, whatever the machine and
its user installed: the goldens pass with a product text font in the user's data folder and with
fontconfig's default configuration changed so that DejaVu is rejected and WenQuanYi takes its place.

Usage: check_test_sandbox.py <build folder> <source root> <test program name>...

Each named program runs its headless cases (as CTest registered them) once in that hostile environment; then
tests/e2e/with-xvfb.sh, which every end-to-end script and display case runs under, is shown to give its
command the project's fonts and an empty home in the same environment, on a server that does not repeat held
keys (a key released late on a loaded machine must not type twice).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import registered_tests  # noqa: E402

PRODUCT_TEXT_FONT = os.path.join(".local", "share", "Quorvane", ".assets", ".textv.1")

# fontconfig's default configuration as a machine might have it: the system's fonts without DejaVu, and the
# user's own configuration read as the system's does.
CHANGED_DEFAULT_CONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <selectfont><rejectfont><glob>*/dejavu/*</glob></rejectfont></selectfont>
  <include ignore_missing="yes" prefix="xdg">fontconfig/fonts.conf</include>
</fontconfig>
"""
# The user's configuration: WenQuanYi first for every family.
USER_CONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>WenQuanYi Micro Hei</string></edit>
  </match>
</fontconfig>
"""


def hostile_environment(folder, source_root):
    home = os.path.join(folder, "home")
    font = os.path.join(home, PRODUCT_TEXT_FONT)
    os.makedirs(os.path.dirname(font))
    shutil.copyfile(os.path.join(source_root, "resources", "fonts", "CustomEmbedFont.ttf"), font)
    os.makedirs(os.path.join(home, ".config", "fontconfig"))
    with open(os.path.join(home, ".config", "fontconfig", "fonts.conf"), "w") as f:
        f.write(USER_CONFIG)
    default_config = os.path.join(folder, "etc-fonts")
    os.makedirs(default_config)
    with open(os.path.join(default_config, "fonts.conf"), "w") as f:
        f.write(CHANGED_DEFAULT_CONFIG)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "FONTCONFIG_"))}
    env.update(HOME=home, FONTCONFIG_PATH=default_config)
    return env


def default_face(env):
    return subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans"], env=env, capture_output=True, text=True,
                          check=True, timeout=60).stdout


def main():
    build, source_root, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []

    def check(what, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + what + (f" ({detail})" if detail else ""), flush=True)
        if not ok:
            failures.append(what)

    headless = {}
    for entry in registered_tests.entries(build):
        program = entry.gtest_program()
        if program and os.path.basename(program) in names and not entry.under_xvfb():
            headless.setdefault(program, []).append(entry.gtest_filter())

    folder = tempfile.mkdtemp(prefix="qvn-hostile-")
    try:
        env = hostile_environment(folder, source_root)
        face = default_face(env)
        if "dejavu" in face.lower():
            print(f"the hostile configuration does not bite: DejaVu Sans is still {face}")
            return 1
        print(f"outside the tests, DejaVu Sans is now {face}; a product text font is in {env['HOME']}")

        for name in names:
            programs = [p for p in headless if os.path.basename(p) == name]
            if not programs:
                check(f"{name} has headless cases registered", False)
                continue
            program = programs[0]
            run_env = dict(env, DISPLAY=":none", QVN_REQUIRE_DISPLAY="1", QVN_REQUIRE_GL="1")
            result = subprocess.run([program, "--gtest_filter=" + ":".join(headless[program])], env=run_env,
                                    capture_output=True, text=True, timeout=1200)
            failed = [line for line in result.stdout.splitlines() if line.startswith("[  FAILED  ]") and "," not in line]
            check(f"{name}: {len(headless[program])} cases pass", result.returncode == 0,
                  "" if result.returncode == 0 else "; ".join(failed) or result.stdout[-500:] + result.stderr[-500:])

        probe = os.path.join(source_root, "tests", "e2e", "xvfb_environment_probe.py")
        with_xvfb = os.path.join(source_root, "tests", "e2e", "with-xvfb.sh")
        seen = json.loads(subprocess.run([with_xvfb, sys.executable, probe], env=env, capture_output=True, text=True,
                                         check=True, timeout=120).stdout)
        check("with-xvfb.sh gives its command DejaVu Sans", seen["dejavu_sans"].endswith("/DejaVuSans.ttf"),
              seen["dejavu_sans"])
        check("with-xvfb.sh gives its command a home without the user's text font", not seen["product_text_font"])
        check("with-xvfb.sh's server types a held key once (no autorepeat)", not seen["key_autorepeat"])
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    print(f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
