#!/usr/bin/env python3
"""The LV2 and VST3 builds open the editor in qvn_plugin_host's window mode, as a DAW opens it.

Usage (under tests/e2e/with-xvfb.sh): plugin_host_window.py <qvn_plugin_host> <bundle>...

For each bundle: the tool starts in a fresh sandboxed HOME, its window must hold the editor's OpenGL child
window at 453 x 312, and ending the tool's standard input must close the window and end the tool with
status 0 (the editor's teardown ran without a crash). Every process is ended by its PID.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402

WIDTH, HEIGHT = 453, 312


def editor_window():
    """The GL child window of the tool's top-level window, once one of the editor's size is mapped."""
    for window in xsession.window_tree():
        if window.name and window.name.startswith("Qvn Tessaline 3 ("):
            for child in xsession.unnamed_children(window.id):
                if (child.width, child.height) == (WIDTH, HEIGHT):
                    return child
    return None


def open_and_close(tool, bundle):
    sandbox = xsession.Sandbox()
    process = xsession.Process([tool, bundle, "window"], env=sandbox.env(), stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL)
    try:
        wait_for(f"the editor's {WIDTH} x {HEIGHT} OpenGL window of {os.path.basename(bundle)}",
                 editor_window, 30, interval=0.2, alive=process)
        process.popen.stdin.close()
        wait_for("the tool to end after its input ended", lambda: process.poll() is not None, 15)
        if process.returncode != 0:
            raise AssertionError(f"qvn_plugin_host exited with {process.returncode}")
        print(f"ok   {os.path.basename(bundle)}: the editor opened at {WIDTH} x {HEIGHT} and closed cleanly", flush=True)
        return True
    except AssertionError as error:
        print(f"FAIL {os.path.basename(bundle)}: {error}", flush=True)
        return False
    finally:
        process.end()
        sandbox.remove()


def main():
    tool, bundles = sys.argv[1], sys.argv[2:]
    xsession.intern_window_manager_atoms()
    results = [open_and_close(tool, bundle) for bundle in bundles]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
